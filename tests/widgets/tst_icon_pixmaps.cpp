// Buttons with the program's glyph icons come and go with every page. The style scales and greys
// an icon's image through the application's pixmap cache, under that image's own identity: the
// images must be shared between buttons that show the same glyph, or every button ever painted
// leaves its copies in the cache until the cache's limit is reached.
#include "support/program_look.h"
#include "widgets/document_export_bar.h"
#include "widgets/general/material_icons.h"

#include <QVBoxLayout>
#include <QtTest>

#include <malloc.h>

using namespace kelvora;

namespace {

// Bytes of heap in use (not the resident size: freed blocks the allocator keeps do not count).
qint64 heapInUse() {
    return qint64(mallinfo2().uordblks);
}

} // namespace

class TestIconPixmaps : public QObject {
    Q_OBJECT
private slots:
    void sameGlyphSharesOneImage();
    void shortLivedButtonsLeaveNoImagesInThePixmapCache();
};

void TestIconPixmaps::sameGlyphSharesOneImage() {
    const QColor color(0x33, 0x66, 0x99);
    const QPixmap first =
        MaterialIcons::pixmap(MaterialIcons::search, IconVariant::round, color, 18);
    const QPixmap again =
        MaterialIcons::pixmap(MaterialIcons::search, IconVariant::round, color, 18);
    QVERIFY(!first.isNull());
    QCOMPARE(again.cacheKey(), first.cacheKey());
    // Anything that tells the images apart gives another one.
    const QList<QPixmap> others{
        MaterialIcons::pixmap(MaterialIcons::home, IconVariant::round, color, 18),
        MaterialIcons::pixmap(MaterialIcons::search, IconVariant::filled, color, 18),
        MaterialIcons::pixmap(MaterialIcons::search, IconVariant::round, Qt::red, 18),
        MaterialIcons::pixmap(MaterialIcons::search, IconVariant::round, color, 24),
    };
    for (const QPixmap &other : others)
        QVERIFY(other.cacheKey() != first.cacheKey());
    QCOMPARE(others[3].size(), QSize(24, 24) * others[3].devicePixelRatio());

    // A glyph drawn mirrored in a right-to-left layout is not the one drawn left to right.
    const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const QPixmap rightToLeft =
        MaterialIcons::pixmap(MaterialIcons::arrowBack, IconVariant::round, color, 18);
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    const QPixmap leftToRight =
        MaterialIcons::pixmap(MaterialIcons::arrowBack, IconVariant::round, color, 18);
    QGuiApplication::setLayoutDirection(direction);
    QVERIFY(rightToLeft.toImage() != leftToRight.toImage());
}

void TestIconPixmaps::shortLivedButtonsLeaveNoImagesInThePixmapCache() {
    // Export rows (one with something to export, one greyed without) made, painted and
    // deleted again and again in one window, as the answer view is on every visit.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    window.resize(700, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto paintOnce = [&window, layout] {
        auto *page = new QWidget(&window);
        auto *column = new QVBoxLayout(page);
        auto *ready = new DocumentExportBar(page);
        ready->setRequest(ExportRequest{.caseTitle = QStringLiteral("پرونده"),
                                        .answerHtml = QStringLiteral("<p>پاسخ</p>")});
        column->addWidget(ready);
        column->addWidget(new DocumentExportBar(page));
        layout->addWidget(page);
        page->show();
        layout->activate();
        window.repaint();
        delete page;
    };
    for (int i = 0; i < 20; ++i)
        paintOnce();
    const qint64 before = heapInUse();
    constexpr int rows = 200;
    for (int i = 0; i < rows; ++i)
        paintOnce();
    const qint64 growth = heapInUse() - before;
    qInfo("%d visits kept %lld bytes", rows, growth);
    // Before the images were shared each visit kept about 10 KiB (2 MB over these visits);
    // shared, what stays is the same over 200 visits as over 800.
    QVERIFY2(growth < rows * 1024,
             qPrintable(QStringLiteral("%1 visits kept %2 bytes").arg(rows).arg(growth)));
}

KELVORA_WIDGET_TEST_MAIN(TestIconPixmaps)
#include "tst_icon_pixmaps.moc"
