/*
 * Checks how toasts are queued, coloured, placed and stacked in a real, shown window. The
 * CustomSnackBar calls pass _screen and end at the one ToastHost of its window, whose state,
 * geometry and signals the tests then read. Each test gets a fresh 800 by 600 window, and with it
 * a fresh host set to 150 ms; tests that measure or click a toast raise that time so that it stays
 * up. The theme is shared by the whole run and starts out light.
 */
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "support/program_look.h"
#include "widgets/general/custom_snack_bar.h"
#include "widgets/general/dialog.h"
#include "widgets/general/toast_host.h"

#include <QCoroTask>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace kelvora;

class TestToasts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void laterToastsWaitTheirTurn();
    void kindsAndPlacement();
    void darkThemeToastsAreReadable();
    void staysAboveDialogsAndLetsClicksThrough();
    void keepsAboveBottomActionAreas();

private:
    // Owns _screen and the window's ToastHost as its children. Resetting it ends them all, so a
    // pointer to any of them is dead once cleanup has run.
    std::unique_ptr<QWidget> _window;
    QWidget *_screen = nullptr;
};

void TestToasts::initTestCase() {
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
}

void TestToasts::init() {
    _window = std::make_unique<QWidget>();
    _window->resize(800, 600);
    _screen = new QWidget(_window.get());
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    // Short enough for three toasts in a row to pass well within the five seconds that
    // QTRY_COMPARE waits by default.
    ToastHost::of(_screen)->setDuration(150);
}

void TestToasts::cleanup() {
    _window.reset();
}

void TestToasts::laterToastsWaitTheirTurn() {
    ToastHost *host = ToastHost::of(_screen);
    QCOMPARE(ToastHost::of(_window.get()), host); // one per window
    // The spies have to be in place before the first message, because that toast is shown within
    // the call itself.
    QSignalSpy shown(host, &ToastHost::toastShown);
    QSignalSpy hidden(host, &ToastHost::toastHidden);

    CustomSnackBar::showError(_screen, QStringLiteral("اول"));
    CustomSnackBar::showSuccess(_screen, QStringLiteral("دوم"));
    CustomSnackBar::showMessage(_screen, QStringLiteral("سوم"));
    QCOMPARE(host->currentMessage(), QStringLiteral("اول"));
    QCOMPARE(host->queuedCount(), 2);

    QTRY_COMPARE(hidden.size(), 1);
    QCOMPARE(host->currentMessage(), QStringLiteral("دوم"));
    QCOMPARE(host->currentKind(), ToastKind::success);
    QTRY_COMPARE(hidden.size(), 3);
    QVERIFY(!host->isShowing());
    QVERIFY(!host->isVisible());
    const QStringList order = {shown.at(0).at(0).toString(), shown.at(1).at(0).toString(),
                               shown.at(2).at(0).toString()};
    QCOMPARE(order, (QStringList{"اول", "دوم", "سوم"}));
}

void TestToasts::kindsAndPlacement() {
    QCOMPARE(ToastHost::background(ToastKind::error), QColor(0xF4, 0x43, 0x36));
    QCOMPARE(ToastHost::background(ToastKind::success), QColor(0x2E, 0x7D, 0x32));
    QCOMPARE(ToastHost::background(ToastKind::plain), CurrentTheme::get().colors.inverseSurface);

    ToastHost *host = ToastHost::of(_screen);
    host->setDuration(5000);
    CustomSnackBar::showError(_screen, QStringLiteral("خطا در ارتباط با سرور"));
    QVERIFY(host->isVisible());
    const QRect box = host->geometry();
    // QRect::bottom() is the last row inside the box, one less than its lower edge, hence the
    // extra 1. In the same way the centre column of an 800-wide window is (0 + 799) / 2 = 399.
    QCOMPARE(box.bottom(), 600 - ToastHost::outerMargin - 1);
    QCOMPARE(box.center().x(), 399);
    // The red shows in the painted toast, away from its rounded corners.
    const QImage image = host->grab().toImage();
    QCOMPARE(image.pixelColor(4, image.height() / 2), QColor(0xF4, 0x43, 0x36));

    // A long message wraps inside the width cap instead of leaving the window.
    host->hideCurrent();
    // The toast has to be gone at once: were it still showing, the next one would be queued and
    // the old box measured.
    QVERIFY(!host->isShowing());
    _window->resize(300, 400);
    // The 200 letters have no space between them, so breaking at spaces alone would not keep the
    // toast within the cap.
    host->showToast(QString(200, QChar(u'ب')) + QStringLiteral(" پایان"));
    QVERIFY(host->width() <= 300 - 2 * ToastHost::outerMargin);
    QVERIFY(host->geometry().top() > 0);
}

void TestToasts::darkThemeToastsAreReadable() {
    // In the dark theme the red and green are deeper, so that white reads on them; the toast
    // paints from the theme in force, so a switch needs no rebuilt toast.
    CurrentTheme::instance().set(ThemeConfigs::getDarkThemeData());
    for (ToastKind kind : {ToastKind::error, ToastKind::success, ToastKind::plain}) {
        const qreal ratio =
            ThemeConfigs::contrastRatio(ToastHost::foreground(kind), ToastHost::background(kind));
        // 4.5 to 1 is the WCAG AA minimum contrast for text of normal size.
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("kind %1: %2").arg(int(kind)).arg(ratio)));
    }
    ToastHost *host = ToastHost::of(_screen);
    host->setDuration(5000);
    CustomSnackBar::showSuccess(_screen, QStringLiteral("کد تایید ارسال شد"));
    QVERIFY(host->isVisible());
    const QImage image = host->grab().toImage();
    QCOMPARE(image.pixelColor(4, image.height() / 2), ToastHost::background(ToastKind::success));
    host->hideCurrent();
    // The theme outlives this test and initTestCase sets it once per run, so it is put back for
    // the tests that follow.
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
}

void TestToasts::staysAboveDialogsAndLetsClicksThrough() {
    auto *button = new QPushButton(QStringLiteral("زیر"), _window.get());
    button->setGeometry(300, 540, 200, 40);
    button->show();
    QSignalSpy clicks(button, &QPushButton::clicked);
    ToastHost *host = ToastHost::of(_screen);
    host->setDuration(5000);
    host->showToast(QStringLiteral("پیام"));
    QVERIFY(host->geometry().intersects(button->geometry()));
    // Sent to the native window, so that Qt itself picks the widget under the point. A click sent
    // to the button directly would arrive even with the toast in the way.
    QTest::mouseClick(_window->windowHandle(), Qt::LeftButton, {}, QPoint(400, 560));
    QCOMPARE(clicks.size(), 1);

    auto *dialog = new Dialog;
    dialog->setBodyText(QStringLiteral("متن"));
    QCoro::connect(Dialog::show(_screen, dialog), this, [](const QVariant &) {});
    // The barrier, not the mouse-transparent toast, is what a click there meets.
    QCOMPARE(_window->childAt(host->geometry().center()), dialog->parentWidget());
    // Later children are stacked above earlier ones. The host existed before the dialog, so a
    // higher index means that it was raised again when the dialog opened.
    const QObjectList children = _window->children();
    QVERIFY(children.indexOf(host) > children.indexOf(dialog->parent()));
}

void TestToasts::keepsAboveBottomActionAreas() {
    ToastHost *host = ToastHost::of(_screen);
    host->setDuration(60000);
    auto *bar = new QWidget(_screen);
    bar->setGeometry(0, 600 - 90, 800, 90); // along the window's bottom
    // No layout sizes _screen, so it is stretched over the window by hand to hold the bar at rows
    // 510 to 599.
    _screen->resize(800, 600);
    ToastHost::addBottomActionArea(bar);
    bar->show();
    CustomSnackBar::showError(_screen, QStringLiteral("ذخیره نشد"));
    QCOMPARE(host->geometry().bottom() + 1, 600 - 90 - ToastHost::outerMargin);
    // A bar that is not shown (a page under another) does not count.
    host->hideCurrent();
    bar->hide();
    CustomSnackBar::showError(_screen, QStringLiteral("ذخیره نشد"));
    QCOMPARE(host->geometry().bottom() + 1, 600 - ToastHost::outerMargin);
    // Nor one in the upper half (a bar in a page scrolled up).
    host->hideCurrent();
    bar->setGeometry(0, 100, 800, 90);
    bar->show();
    CustomSnackBar::showError(_screen, QStringLiteral("ذخیره نشد"));
    QCOMPARE(host->geometry().bottom() + 1, 600 - ToastHost::outerMargin);
    // The bar is deleted while still registered; the next toast has to be placed by the window's
    // edge again, as if the bar had not been there.
    delete bar;
    host->hideCurrent();
    CustomSnackBar::showError(_screen, QStringLiteral("ذخیره نشد"));
    QCOMPARE(host->geometry().bottom() + 1, 600 - ToastHost::outerMargin);
}

KELVORA_WIDGET_TEST_MAIN(TestToasts)
#include "tst_toasts.moc"
