/*
 * Runs the program's own entry point in a test window and follows it from the sign-in page through
 * profile completion to the shell. The server process and the temporary stores outlive the
 * windows: the first test leaves a session in them and the second starts again from it, so the
 * order of the tests matters. _start builds a new window for each start, and _waitFor finds the
 * page that start-up has led to.
 */
#include "app_entry.h"
#include "features/remote/remote_app_config.h"
#include "screens/auth/complete_profile_screen.h"
#include "screens/auth/login_screen.h"
#include "screens/home/home_screen.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/app_theme_service.h"
#include "support/await_task.h"
#include "support/devserver_process.h"
#include "support/program_look.h"
#include "support/temp_stores.h"
#include "widgets/general/navigator.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

#include <memory>

using namespace kelvora;

namespace {

// A phone number the sample data does not know: its user starts without names.
const QString freshPhone = QStringLiteral("09351112233");

} // namespace

// From a fresh start to the signed-in shell against the reference server, then a second
// start that goes straight to the shell with the stored session. With KELVORA_SCREENSHOTS set
// every step is saved as "<step>-<theme>-<width>.png" in that folder.
class TestSignInEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void freshStartSignsInAndCompletesProfile();
    void secondStartGoesStraightToShell();

private:
    void _start();
    template <typename Screen> Screen *_waitFor(int timeoutMs = 15000);
    void _screenshot(const QString &step);

    // Members are destroyed in reverse order, so the window goes first, then the stores, then the
    // server. cleanupTestCase keeps the same order.
    DevServerProcess _server;
    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<QWidget> _window;
};

void TestSignInEndToEnd::initTestCase() {
    if (DevServerProcess::binaryPath().isEmpty())
        QSKIP("The reference server was not built (KELVORA_DEVSERVER is not set)");
    // The server has to be running first, because the configuration address set below is asked
    // from it.
    QVERIFY2(_server.start(), qPrintable(_server.error()));
    _stores = std::make_unique<TempStores>();
    const QByteArray config = _server.configUrl().toString().toUtf8();
    qputenv("KELVORA_REMOTE_CONFIG_URL", config);
    // Both variables get the same address, so whichever of the two is read leads to the test
    // server.
    qputenv("KELVORA_REMOTE_CONFIG_URL2", config);
}

void TestSignInEndToEnd::cleanupTestCase() {
    _window.reset();
    // Flows awaiting the closed pages resume now; left in the queue they would never end.
    QCoreApplication::sendPostedEvents();
    // Objects passed to deleteLater wait for an event loop. None is running here, so their
    // deletion is carried out by hand while the stores and the server still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _stores.reset();
    _server.stop();
}

// Imitates a new start within one process. The old window and its deferred deletions go first,
// then the process-wide remote configuration is reset, and only then is a new window built.
void TestSignInEndToEnd::_start() {
    _window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RemoteAppConfig::instance().resetForTesting();
    _window = std::make_unique<QWidget>();
    _window->resize(1000, 720);
    AppEntry::main(_window.get(), {});
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

// Finds a page by its type anywhere in the window. Pages that are hidden or finished are passed
// over, so one that is on its way out isn't mistaken for the current one. Returns null on
// time-out.
template <typename Screen> Screen *TestSignInEndToEnd::_waitFor(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        for (Screen *screen : _window->findChildren<Screen *>())
            if (screen->isVisible() && !screen->isFinished())
                return screen;
        QTest::qWait(20);
    }
    return nullptr;
}

void TestSignInEndToEnd::_screenshot(const QString &step) {
    const QString folder = qEnvironmentVariable("KELVORA_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // Two themes at three widths give six pictures for each step. The size and theme mode are
    // remembered and put back at the end, so the test goes on as it would without pictures.
    const QSize original = _window->size();
    const ThemeMode originalMode = AppThemeService::instance().themeMode();
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        awaitTask(AppThemeService::instance().setThemeMode(mode));
        for (int width : {600, 1000, 1400}) {
            _window->resize(width, 720);
            // Let the layout, the shell's rebuild and the theme fade settle.
            QTest::qWait(260);
            const QString name = QStringLiteral("%1-%2-%3.png")
                                     .arg(step, mode == ThemeMode::dark ? "dark" : "light")
                                     .arg(width);
            QVERIFY(_window->grab().save(QDir(folder).filePath(name)));
        }
    }
    awaitTask(AppThemeService::instance().setThemeMode(originalMode));
    _window->resize(original);
    QTest::qWait(50);
}

void TestSignInEndToEnd::freshStartSignsInAndCompletesProfile() {
    _start();
    LoginScreen *login = _waitFor<LoginScreen>();
    QVERIFY2(login, "the start-up gate did not show the sign-in screen");
    // The plain pointer would dangle once the page is deleted; the QPointer shows when that has
    // happened.
    QPointer<LoginScreen> guard(login);
    _screenshot(QStringLiteral("01-sign-in-number"));

    requireChild<QLineEdit>(login, QStringLiteral("login-phone-field"))->setText(freshPhone);
    QTest::mouseClick(requireChild<QAbstractButton>(login, QStringLiteral("login-send-button")),
                      Qt::LeftButton);
    // The code is taken from the server process. It can be there before the page has handled the
    // reply, so otpSent is waited for separately before the code is typed.
    const QString code = _server.waitForOtp(freshPhone, 10000);
    QVERIFY2(!code.isEmpty(), qPrintable(_server.output()));
    QTRY_VERIFY_WITH_TIMEOUT(login->otpSent(), 10000);
    _screenshot(QStringLiteral("02-sign-in-code"));

    // Typing the fifth digit starts the check.
    QTest::keyClicks(requireChild<QLineEdit>(login, QStringLiteral("login-otp-field")), code);
    CompleteProfileScreen *completion = _waitFor<CompleteProfileScreen>();
    QVERIFY2(completion, "a user without names was not sent to profile completion");
    // The names are filled in further down, so the page must first be done loading the profile
    // into its own fields.
    QTRY_VERIFY(!completion->isLoadingProfile());
    // The sign-in page must be destroyed, not merely covered by the next one.
    QTRY_VERIFY(guard.isNull());
    _screenshot(QStringLiteral("03-complete-profile"));

    requireChild<QLineEdit>(completion, QStringLiteral("complete-profile-first-name"))
        ->setText(QStringLiteral("مریم"));
    requireChild<QLineEdit>(completion, QStringLiteral("complete-profile-last-name"))
        ->setText(QStringLiteral("احمدی"));
    QTest::mouseClick(
        requireChild<QAbstractButton>(completion, QStringLiteral("complete-profile-save")),
        Qt::LeftButton);
    HomeScreen *home = _waitFor<HomeScreen>();
    QVERIFY2(home, "saving the names did not open the shell");
    QCOMPARE(homeKey.currentState(), home);
    // A depth of 1 means that no sign-in or profile page is left below the shell to go back to.
    QCOMPARE(home->navigator()->depth(), 1);
    _screenshot(QStringLiteral("04-shell"));

    // Read through a new service object, so the check rests on what was stored and not on what the
    // pages hold. The full name is expected as first and last name joined by a space.
    const std::optional<UserInfoModel> stored = awaitTask(UserStorageService().getUser());
    QVERIFY(stored);
    QVERIFY(!stored->token.isEmpty());
    QCOMPARE(stored->phoneNumber, freshPhone);
    QCOMPARE(stored->fullName(), QStringLiteral("مریم احمدی"));
}

void TestSignInEndToEnd::secondStartGoesStraightToShell() {
    // Run alone or after a failed first test, there is no stored session and this start would
    // rightly end at the sign-in page, so the test is skipped.
    if (!awaitTask(UserStorageService().getUser()))
        QSKIP("needs the session stored by the first start");
    _start();
    HomeScreen *home = _waitFor<HomeScreen>();
    QVERIFY2(home, "the stored session did not lead to the shell");
    // findChild also returns hidden widgets, so neither page may exist in the window at all,
    // visible or not.
    QVERIFY(!_window->findChild<LoginScreen *>());
    QVERIFY(!_window->findChild<CompleteProfileScreen *>());
    home->showTab(HomeScreen::profile);
    QCOMPARE(home->currentIndex(), int(HomeScreen::profile));
}

KELVORA_WIDGET_TEST_MAIN(TestSignInEndToEnd)
#include "tst_signin_e2e.moc"
