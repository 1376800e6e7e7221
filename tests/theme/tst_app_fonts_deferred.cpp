#include "widgets/general/app_fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QWidget>
#include <QtTest>

using namespace kelvora;

namespace {

class PaintingWindow : public QWidget {
public:
    bool painted = false;

protected:
    void paintEvent(QPaintEvent *) override {
        painted = true;
        QPainter(this).fillRect(rect(), Qt::white);
    }
};

} // namespace

// The program's start: the interface faces wait for the first frame, then the text faces and,
// in the turns after, every icon variant are registered before any icon is drawn. A process
// of its own, as the registrations are the process's.
class TestAppFontsDeferred : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void facesFollowTheFirstFrame() {
        // The families by name: asking AppFonts for them would register them.
        const QStringList icons{QStringLiteral("Material Icons"),
                                QStringLiteral("Material Icons Outlined"),
                                QStringLiteral("Material Icons Round")};
        for (const QString &family : icons)
            QVERIFY2(!QFontDatabase::families().contains(family), qPrintable(family));

        AppFonts::deferRegistrationUntilFirstFrame(14);
        const QFont asked = AppFonts::vazir(14);
        QCOMPARE(asked.family(), AppFonts::vazirFamily());
        PaintingWindow window;
        window.resize(200, 100);
        window.show();
        QVERIFY(!QFontDatabase::families().contains(AppFonts::vazirFamily()));
        QTRY_VERIFY(window.painted);
        QTRY_COMPARE(QApplication::font().family(), AppFonts::vazirFamily());
        QCOMPARE(QApplication::font().pixelSize(), 14);
        QVERIFY(QFontDatabase::families().contains(AppFonts::vazirFamily()));
        for (const QString &family : icons)
            QTRY_VERIFY2(QFontDatabase::families().contains(family), qPrintable(family));
    }
};

QTEST_MAIN(TestAppFontsDeferred)
#include "tst_app_fonts_deferred.moc"
