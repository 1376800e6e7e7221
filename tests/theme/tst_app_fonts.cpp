#include "support/program_look.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"

#include <QFontDatabase>
#include <QPainter>
#include <QTextLayout>
#include <QtTest>

using namespace kelvora;

Q_DECLARE_METATYPE(IconVariant)

class TestAppFonts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typefacesRegistered();
    void ligatureIsOneGlyph_data();
    void ligatureIsOneGlyph();
    void directionalGlyphsMirror();
};

void TestAppFonts::typefacesRegistered() {
    AppFonts::registerStartupFonts();
    AppFonts::registerStartupFonts(); // idempotent
    QVERIFY(QFontDatabase::families().contains(AppFonts::vazirFamily()));
    const QStringList vazirStyles = QFontDatabase::styles(AppFonts::vazirFamily());
    QVERIFY2(vazirStyles.contains(QStringLiteral("Bold")), qPrintable(vazirStyles.join(',')));
    QCOMPARE(QFontInfo(AppFonts::vazir(14, QFont::Bold)).weight(), int(QFont::Bold));
    QCOMPARE(QFontInfo(AppFonts::vazir(14, QFont::Light)).weight(), int(QFont::Light));
    // Persian text is drawn from Vazir itself, not a fallback face.
    QVERIFY(QFontMetricsF(AppFonts::vazir(14)).inFont(QChar(0x06A9))); // keheh

    QCOMPARE(QFontInfo(QFont(AppFonts::vazirmatnFamily())).family(), QStringLiteral("Vazirmatn"));
}

void TestAppFonts::ligatureIsOneGlyph_data() {
    QTest::addColumn<IconVariant>("variant");
    QTest::addColumn<QString>("name");
    const std::pair<const char *, IconVariant> variants[] = {{"filled", IconVariant::filled},
                                                             {"outlined", IconVariant::outlined},
                                                             {"round", IconVariant::round}};
    for (const auto &[label, variant] : variants)
        for (const QString &name : MaterialIcons::allNames())
            QTest::addRow("%s %s", label, qPrintable(name)) << variant << name;
}

void TestAppFonts::ligatureIsOneGlyph() {
    QFETCH(IconVariant, variant);
    QFETCH(QString, name);
    const QFont font = AppFonts::iconFont(variant, 24);
    QCOMPARE(QFontInfo(font).family(), AppFonts::iconFamily(variant));

    QTextLayout layout(name, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun &run : layout.glyphRuns())
        glyphs += run.glyphIndexes().size();
    QCOMPARE(glyphs, 1);
    // One em wide, not the width of the word.
    const qreal width = QFontMetricsF(font).horizontalAdvance(name);
    QVERIFY2(qAbs(width - 24) <= 1, qPrintable(QString::number(width)));

    // And it paints something.
    const QImage image = MaterialIcons::pixmap(name, variant, Qt::black, 24).toImage();
    bool inked = false;
    for (int y = 0; y < image.height() && !inked; ++y)
        for (int x = 0; x < image.width() && !inked; ++x)
            inked = qAlpha(image.pixel(x, y)) > 128;
    QVERIFY(inked);
}

void TestAppFonts::directionalGlyphsMirror() {
    auto render = [](const QString &name, Qt::LayoutDirection direction) {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        MaterialIcons::paint(painter, QRectF(0, 0, 32, 32), name, IconVariant::filled, Qt::black,
                             direction);
        painter.end();
        return image;
    };
    const QImage ltr = render(MaterialIcons::arrowBack, Qt::LeftToRight);
    const QImage rtl = render(MaterialIcons::arrowBack, Qt::RightToLeft);
    QVERIFY(ltr != rtl);
    // Mirrored glyphs are rasterised along another path: compare coverage, not exact bytes.
    const QImage flipped = ltr.mirrored(true, false);
    int differing = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            differing += qAbs(qAlpha(rtl.pixel(x, y)) - qAlpha(flipped.pixel(x, y))) > 64;
    QVERIFY2(differing <= 4, qPrintable(QString::number(differing)));
    int unflipped = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            unflipped += qAbs(qAlpha(rtl.pixel(x, y)) - qAlpha(ltr.pixel(x, y))) > 64;
    QVERIFY2(unflipped > 20, qPrintable(QString::number(unflipped)));
    // Symmetric meaning, same drawing in both directions.
    QCOMPARE(render(MaterialIcons::search, Qt::RightToLeft),
             render(MaterialIcons::search, Qt::LeftToRight));
}

KELVORA_WIDGET_TEST_MAIN(TestAppFonts)
#include "tst_app_fonts.moc"
