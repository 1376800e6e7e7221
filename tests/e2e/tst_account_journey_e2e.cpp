/*
 * Drives the real application window through Qt Test against a locally started server process and
 * measures how long the event loop stands still in each step. The test functions form one chain:
 * they share the window, the temporary stores and the server, and each later one starts from the
 * screen the earlier one left. Helpers start the program, wait for a visible page and fill in
 * forms, while _step names the stretch that the watchdog is timing. _checkStalls ends a function's
 * timing, prints the figures and carries the worst one over to cleanupTestCase, which reports it
 * for the whole run.
 */
#include "app_entry.h"
#include "configs/theme.h"
#include "features/remote/remote_app_config.h"
#include "screens/auth/complete_profile_screen.h"
#include "screens/auth/login_screen.h"
#include "screens/faq/faq_screen.h"
#include "screens/home/home_bottom_bar.h"
#include "screens/home/home_screen.h"
#include "screens/notifications/notification_list_model.h"
#include "screens/notifications/notifications_screen.h"
#include "screens/profile/edit_profile_dialog.h"
#include "screens/profile/profile_tab.h"
#include "screens/profile/theme_picker_sheet.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/api/notification_api_service.h"
#include "services/app_theme_service.h"
#include "support/await_task.h"
#include "support/devserver_process.h"
#include "support/program_look.h"
#include "support/stall_watchdog.h"
#include "support/temp_stores.h"
#include "widgets/desktop_sidebar.h"
#include "widgets/general/dialog_action_button.h"
#include "widgets/general/navigator.h"
#include "widgets/notification_bell.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QThread>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <type_traits>

using namespace kelvora;

namespace {

// Numbers the sample data does not know: their users start without names and with a welcome
// notification. The server sends one code per number a minute, so signing in again after the
// logout uses a second one.
const QString phone = QStringLiteral("09361234567");
const QString secondPhone = QStringLiteral("09361234568");

// Long enough to be a hang and not a busy machine; the 50 ms goal is reported, not asserted.
constexpr double hangMs = 500;
// A step whose longest stall is 120 ms is printed as over the goal and still passes. One of
// exactly 500 ms fails, because _checkStalls asks for less than hangMs.
constexpr double goalMs = 50;

} // namespace

// The whole account journey against the reference server, watched for event-loop stalls:
// a fresh start signs in with the code the server printed, completes the profile, edits it,
// switches to dark, reads the notifications and the questions, logs out; signing in again
// and starting anew goes straight to the shell, whose four sections are then visited in a
// narrow and a wide window. The longest stall of every step is printed. With
// KELVORA_SCREENSHOTS set every step is saved as "<step>-<theme>-<width>.png" there.
class TestAccountJourneyEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void watchdogSeesABlockedLoop();
    void freshStartToLogout();
    void signInAgainThenStoredSessionOpensShell();
    void sectionsInNarrowAndWideWindows();

private:
    // A failing QVERIFY inside _start, _signIn or _completeProfile returns from that helper alone.
    // The test function goes on, so it has to check the next screen it waits for itself.
    void _start(int width);
    template <typename Widget> Widget *_waitFor(int timeoutMs = 15000);
    void _signIn(LoginScreen *login, const QString &number);
    void _completeProfile(const QString &firstName, const QString &lastName);
    ProfileTab *_profileTab(HomeScreen *home);
    QAbstractButton *_visibleButton(const QString &name) const;
    void _step(const QString &name);
    void _screenshot(const QString &step);
    void _checkStalls();

    DevServerProcess _server;
    // Made once for the whole run and kept across _start, which is how a second start can find the
    // session and the theme of the first.
    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<QWidget> _window;
    StallWatchdog _watchdog;
    // Worst stall over all test functions so far. It stays 0 with an empty step name until
    // _checkStalls has seen a stall above 0 ms.
    double _journeyWorstMs = 0;
    QString _journeyWorstStep;
};

void TestAccountJourneyEndToEnd::initTestCase() {
    // A skip in initTestCase skips every test function, so a build without the server reports no
    // failures.
    if (DevServerProcess::binaryPath().isEmpty())
        QSKIP("The reference server was not built (KELVORA_DEVSERVER is not set)");
    // The server has to be running before its configuration address is read below.
    QVERIFY2(_server.start(), qPrintable(_server.error()));
    _stores = std::make_unique<TempStores>();
    const QByteArray config = _server.configUrl().toString().toUtf8();
    // Both variables get the same local address and must be set before _start runs the program's
    // entry point.
    qputenv("KELVORA_REMOTE_CONFIG_URL", config);
    qputenv("KELVORA_REMOTE_CONFIG_URL2", config);
}

void TestAccountJourneyEndToEnd::cleanupTestCase() {
    _watchdog.stop();
    if (!_journeyWorstStep.isEmpty())
        qInfo("longest stall of the journey: %.1f ms in \"%s\" (goal %.0f ms)", _journeyWorstMs,
              qPrintable(_journeyWorstStep), goalMs);
    // The window goes first, while the stores and the server still exist, because flows that
    // resume when its pages close may still use them.
    _window.reset();
    // Flows awaiting the closed pages resume now; left in the queue they would never end.
    QCoreApplication::sendPostedEvents();
    // No event loop runs here to carry out deleteLater calls, so the deferred deletions are
    // delivered by hand before the stores go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _stores.reset();
    _server.stop();
}

// Imitates a new launch inside the same process: the old window is destroyed, the remote
// configuration is reset and the entry point fills a new window. The stores are left alone, so
// what the previous run saved is what this one finds. Every pointer into the old window is invalid
// afterwards.
void TestAccountJourneyEndToEnd::_start(int width) {
    _window.reset();
    // Objects of the old window that were only marked for deletion must be gone before the new
    // program starts beside them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RemoteAppConfig::instance().resetForTesting();
    _window = std::make_unique<QWidget>();
    _window->resize(width, 720);
    AppEntry::main(_window.get(), {});
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

// Polls the window's children about every 20 ms and returns the first visible match, or null once
// the time is up. It needs a window from _start. The search comes before the deadline check, so a
// timeout of 0 still looks once, which the later tests use to demand a screen that is already
// there.
template <typename Widget> Widget *TestAccountJourneyEndToEnd::_waitFor(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        for (Widget *widget : _window->findChildren<Widget *>()) {
            bool live = widget->isVisible();
            // A closed page can remain visible in the tree for a while, so finished pages do not
            // count. The check is compiled for Page types only, as other widgets need not have
            // isFinished().
            if constexpr (std::is_base_of_v<Page, Widget>)
                live = live && !widget->isFinished();
            if (live)
                return widget;
        }
        if (deadline.hasExpired())
            return nullptr;
        // Waiting this way keeps the event loop turning; without it the awaited page could never
        // appear.
        QTest::qWait(20);
    }
}

void TestAccountJourneyEndToEnd::_signIn(LoginScreen *login, const QString &number) {
    requireChild<QLineEdit>(login, QStringLiteral("login-phone-field"))->setText(number);
    QTest::mouseClick(requireChild<QAbstractButton>(login, QStringLiteral("login-send-button")),
                      Qt::LeftButton);
    // The code is looked up by number, so a code printed earlier for the other number is not
    // taken.
    const QString code = _server.waitForOtp(number, 10000);
    QVERIFY2(!code.isEmpty(), qPrintable(_server.output()));
    // The server can print the code before the page has received its reply, so the code is typed
    // only once the page itself reports it as sent.
    QTRY_VERIFY_WITH_TIMEOUT(login->otpSent(), 10000);
    // Typing the fifth digit starts the check.
    QTest::keyClicks(requireChild<QLineEdit>(login, QStringLiteral("login-otp-field")), code);
}

void TestAccountJourneyEndToEnd::_completeProfile(const QString &firstName,
                                                  const QString &lastName) {
    auto *completion = _waitFor<CompleteProfileScreen>();
    QVERIFY2(completion, "a user without names was not sent to profile completion");
    // The names are entered only after loading has ended, so that loading cannot interfere with
    // the typed text.
    QTRY_VERIFY(!completion->isLoadingProfile());
    requireChild<QLineEdit>(completion, QStringLiteral("complete-profile-first-name"))
        ->setText(firstName);
    requireChild<QLineEdit>(completion, QStringLiteral("complete-profile-last-name"))
        ->setText(lastName);
    QTest::mouseClick(
        requireChild<QAbstractButton>(completion, QStringLiteral("complete-profile-save")),
        Qt::LeftButton);
}

// Switches to the section before fetching it. The cast gives null if the section is of another
// type, which the caller checks.
ProfileTab *TestAccountJourneyEndToEnd::_profileTab(HomeScreen *home) {
    home->showTab(HomeScreen::profile);
    return qobject_cast<ProfileTab *>(home->section(HomeScreen::profile));
}

// Looks once, without waiting, and passes over hidden buttons of the same name. Callers that
// expect a button to appear have to repeat the call.
QAbstractButton *TestAccountJourneyEndToEnd::_visibleButton(const QString &name) const {
    for (QAbstractButton *button : _window->findChildren<QAbstractButton *>(name))
        if (button->isVisible())
            return button;
    return nullptr;
}

void TestAccountJourneyEndToEnd::_step(const QString &name) {
    // A step lasts until the next one begins or the watchdog stops, so it must be named before the
    // action it is meant to time.
    _watchdog.beginStep(name);
}

// Saves six images per call, two themes at three widths, for example "j03-shell-dark-1000.png",
// and then restores the theme and the size. The tests rely on that: they compare the theme mode
// and the layout after such calls, and must see the same values whether or not images are taken.
void TestAccountJourneyEndToEnd::_screenshot(const QString &step) {
    const QString folder = qEnvironmentVariable("KELVORA_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    // Saving images and switching themes for them is the test's work, not the program's.
    _watchdog.pause();
    QDir().mkpath(folder);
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
    // Restored and settled before the watchdog resumes, so the switch back is not charged to the
    // current step.
    awaitTask(AppThemeService::instance().setThemeMode(originalMode));
    _window->resize(original);
    QTest::qWait(300);
    _watchdog.resume();
}

// Prints each step's longest stall and fails on one long enough to be a hang.
void TestAccountJourneyEndToEnd::_checkStalls() {
    _watchdog.stop();
    const QList<StallWatchdog::Step> steps = _watchdog.takeSteps();
    StallWatchdog::Step worst;
    for (const StallWatchdog::Step &step : steps) {
        qInfo("stall %-34s longest %6.1f ms at %7.0f ms (%d ticks)%s", qPrintable(step.name),
              step.longestMs, step.longestAtMs, step.ticks,
              step.longestMs > goalMs ? "  over the 50 ms goal" : "");
        // Recorded before the check below can fail, so cleanupTestCase can still name the worst
        // step after a failure. Of equal stalls the earliest is kept.
        if (step.longestMs > _journeyWorstMs) {
            _journeyWorstMs = step.longestMs;
            _journeyWorstStep = step.name;
        }
        // With >= the later of two equal steps is kept.
        if (step.longestMs >= worst.longestMs)
            worst = step;
    }
    QVERIFY2(worst.longestMs < hangMs,
             qPrintable(QStringLiteral("the event loop stood still %1 ms in \"%2\"")
                            .arg(worst.longestMs, 0, 'f', 1)
                            .arg(worst.name)));
}

// Uses a watchdog of its own, so these deliberate stalls stay out of the journey's figures.
void TestAccountJourneyEndToEnd::watchdogSeesABlockedLoop() {
    // The figures below are only worth something if a blocked loop shows in the right step
    // and the test's own paused work does not.
    StallWatchdog watchdog;
    watchdog.beginStep(QStringLiteral("turning"));
    QTest::qWait(60);
    watchdog.beginStep(QStringLiteral("blocked"));
    QTest::qWait(20);
    // Held up to the step's very end: the next step must not swallow it.
    QThread::msleep(150);
    watchdog.beginStep(QStringLiteral("paused"));
    watchdog.pause();
    QThread::msleep(150);
    watchdog.resume();
    QTest::qWait(40);
    watchdog.stop();

    const QList<StallWatchdog::Step> steps = watchdog.steps();
    QCOMPARE(steps.size(), 3);
    QVERIFY(steps[0].ticks > 0);
    // The loop is held for 150 ms; the limit of 140 leaves 10 ms for the watchdog's measuring.
    QVERIFY2(steps[1].longestMs >= 140, qPrintable(QString::number(steps[1].longestMs)));
    // The stall begins about 20 ms into its step and ends near 170 ms, so a value of 150 or more
    // fits its end and not its beginning.
    QVERIFY(steps[1].longestAtMs >= 150);
    // The paused step slept for 150 ms as well, so a figure below 140 shows that the sleep was
    // left out. The ticks checked next show that measuring went on after resume().
    QVERIFY2(steps[2].longestMs < 140, qPrintable(QString::number(steps[2].longestMs)));
    QVERIFY(steps[2].ticks > 0);
    QCOMPARE(watchdog.worst().name, QStringLiteral("blocked"));
}

void TestAccountJourneyEndToEnd::freshStartToLogout() {
    // Begun before _start so that building the window and the first page counts towards this step.
    _step(QStringLiteral("start-up to sign-in"));
    _start(1000);
    LoginScreen *login = _waitFor<LoginScreen>();
    QVERIFY2(login, "the start-up gate did not show the sign-in screen");
    // Turns null when the page is deleted, which lets the test prove below that the sign-in page
    // is really gone and not just covered.
    QPointer<LoginScreen> loginGuard(login);
    _screenshot(QStringLiteral("j01-sign-in-number"));

    _step(QStringLiteral("sign-in with the printed code"));
    _signIn(login, phone);
    // _completeProfile makes the same checks, but here the form has to be ready earlier, for the
    // screenshot of its unfilled state.
    CompleteProfileScreen *completion = _waitFor<CompleteProfileScreen>();
    QVERIFY2(completion, "a user without names was not sent to profile completion");
    QTRY_VERIFY(!completion->isLoadingProfile());
    QTRY_VERIFY(loginGuard.isNull());
    _screenshot(QStringLiteral("j02-complete-profile"));

    _step(QStringLiteral("complete profile to shell"));
    _completeProfile(QStringLiteral("مریم"), QStringLiteral("احمدی"));
    HomeScreen *home = _waitFor<HomeScreen>();
    QVERIFY2(home, "saving the names did not open the shell");
    // A depth of 1 means that the shell is the only page on the navigator, with no sign-in or
    // completion page to go back to.
    QCOMPARE(Navigator::root(home)->depth(), 1);
    _screenshot(QStringLiteral("j03-shell"));

    _step(QStringLiteral("profile tab"));
    ProfileTab *tab = _profileTab(home);
    QVERIFY(tab);
    QTRY_COMPARE_WITH_TIMEOUT(tab->state(), ProfileTab::State::profile, 10000);
    QCOMPARE(ProfileTab::_profileTitle(*tab->profile()), QStringLiteral("مریم احمدی"));
    _screenshot(QStringLiteral("j04-profile"));

    _step(QStringLiteral("edit profile"));
    QTest::mouseClick(requireChild<QToolButton>(tab, QStringLiteral("profile-edit")),
                      Qt::LeftButton);
    // The dialog deletes itself after a successful save, so a guarded pointer is needed to watch
    // for its end.
    QPointer<EditProfileDialog> dialog = _waitFor<EditProfileDialog>();
    QVERIFY(dialog);
    dialog->lastNameField()->setText(QStringLiteral("رضوی"));
    _screenshot(QStringLiteral("j05-edit-profile"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 10000);
    // The tab reloads its profile once the closed dialog's result reaches it.
    QTRY_VERIFY_WITH_TIMEOUT(tab->state() == ProfileTab::State::profile &&
                                 ProfileTab::_profileTitle(*tab->profile()) ==
                                     QStringLiteral("مریم رضوی"),
                             10000);
    // The edit must reach the stored user too, not only the title shown on the tab.
    QCOMPARE(awaitTask(UserStorageService().getUser())->lastName, QStringLiteral("رضوی"));

    _step(QStringLiteral("switch to dark"));
    // The mode is still the initial one, so the change to dark further down is a real one.
    QCOMPARE(AppThemeService::instance().themeMode(), ThemeMode::system);
    QTest::mouseClick(requireChild<QAbstractButton>(tab, QStringLiteral("profile-theme-mode")),
                      Qt::LeftButton);
    QPointer<ThemePickerSheet> sheet = _waitFor<ThemePickerSheet>();
    QVERIFY(sheet);
    _screenshot(QStringLiteral("j06-theme-sheet"));
    // The fade lays a snapshot of the old look over the window as the mode changes.
    bool fadeShown = false;
    QMetaObject::Connection watch =
        connect(&AppThemeService::instance(), &AppThemeService::themeModeChanged, this, [&] {
            // Looked up while the signal is being delivered, because the overlay is short-lived
            // and could be gone by the time a polling check ran.
            fadeShown = _window->findChild<QWidget *>(QStringLiteral("theme-fade")) != nullptr;
        });
    QTest::mouseClick(sheet->row(ThemeMode::dark), Qt::LeftButton);
    QTRY_COMPARE(AppThemeService::instance().themeMode(), ThemeMode::dark);
    disconnect(watch);
    QVERIFY2(fadeShown, "choosing dark did not cross-fade the window");
    QTRY_VERIFY(sheet.isNull());
    QVERIFY(awaitTask(UserStorageService().getDarkMode()));
    QTRY_VERIFY(!_window->findChild<QWidget *>(QStringLiteral("theme-fade")));

    _step(QStringLiteral("notifications"));
    NotificationBell *bell = nullptr;
    // The tab may hold more than one bell, so the visible one is chosen; if several are visible,
    // the last found is used.
    for (NotificationBell *candidate : tab->findChildren<NotificationBell *>())
        if (candidate->isVisible())
            bell = candidate;
    QVERIFY(bell);
    QTRY_COMPARE_WITH_TIMEOUT(bell->count(), 1, 10000);
    _screenshot(QStringLiteral("j07-profile-badge"));
    QTest::mouseClick(bell, Qt::LeftButton);
    NotificationsScreen *notifications = _waitFor<NotificationsScreen>();
    QVERIFY(notifications);
    QTRY_COMPARE_WITH_TIMEOUT(notifications->state(), NotificationsScreen::State::list, 10000);
    QVERIFY(notifications->model()->rowCount() >= 1);
    // Compared without retrying: the badge must already be cleared when the list is shown. The
    // next line asks the server, so clearing the badge only locally would not pass.
    QCOMPARE(bell->count(), 0);
    QCOMPARE(awaitTask(NotificationApiService().getUnreadCount()), 0);
    _screenshot(QStringLiteral("j08-notifications"));
    notifications->close();
    // Unlike _waitFor, findChild also finds hidden pages, so this waits for the page to be
    // destroyed.
    QTRY_VERIFY(!_window->findChild<NotificationsScreen *>());
    QCOMPARE(bell->count(), 0);

    _step(QStringLiteral("questions"));
    QTest::mouseClick(requireChild<QAbstractButton>(tab, QStringLiteral("profile-faq")),
                      Qt::LeftButton);
    FaqScreen *faq = _waitFor<FaqScreen>();
    QVERIFY(faq);
    // Waits only for loading to end. If it ended in another state, the comparison below fails at
    // once and shows that state instead of running into the timeout.
    QTRY_VERIFY_WITH_TIMEOUT(faq->state() != FaqScreen::State::loading, 10000);
    QCOMPARE(faq->state(), FaqScreen::State::list);
    _screenshot(QStringLiteral("j09-faq"));
    faq->close();
    QTRY_VERIFY(!_window->findChild<FaqScreen *>());

    _step(QStringLiteral("logout"));
    QTest::mouseClick(requireChild<QAbstractButton>(tab, QStringLiteral("profile-logout")),
                      Qt::LeftButton);
    QAbstractButton *confirm = nullptr;
    // The assignment inside the condition is repeated on each try, so confirm holds the button as
    // soon as it becomes visible.
    QTRY_VERIFY2((confirm = _visibleButton(QStringLiteral("confirm-dialog-confirm"))),
                 "logging out asked for no confirmation");
    _screenshot(QStringLiteral("j10-logout-confirm"));
    // A dialog open across a theme change takes the new text colours too.
    auto *dialogTitle = _window->findChild<QLabel *>(QStringLiteral("dialog-title"));
    QVERIFY(dialogTitle);
    // Dark comes last on purpose: the next test function expects the mode to be dark after the
    // second start.
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        awaitTask(AppThemeService::instance().setThemeMode(mode));
        QTRY_COMPARE(dialogTitle->palette().color(QPalette::WindowText),
                     CurrentTheme::get().colors.onSurface);
    }
    QTest::mouseClick(confirm, Qt::LeftButton);
    login = _waitFor<LoginScreen>();
    QVERIFY2(login, "logging out did not return to sign-in");
    QTRY_COMPARE(Navigator::root(login)->depth(), 1);
    // Besides the visible page, the key to the shell and the stored user must be cleared, or the
    // next start could take the old session for a valid one.
    QVERIFY(!homeKey);
    QVERIFY(!awaitTask(UserStorageService().getUser()).has_value());
    _screenshot(QStringLiteral("j11-signed-out"));

    _checkStalls();
}

void TestAccountJourneyEndToEnd::signInAgainThenStoredSessionOpensShell() {
    QVERIFY2(_window, "needs the window of the journey before");
    // The sign-in screen must already be showing, so there is no waiting. Run on its own, this
    // function stops at the window check above.
    LoginScreen *login = _waitFor<LoginScreen>(0);
    QVERIFY2(login, "needs the sign-in screen the logout left");
    _step(QStringLiteral("sign in again to shell"));
    _signIn(login, secondPhone);
    _completeProfile(QStringLiteral("سارا"), QStringLiteral("کریمی"));
    HomeScreen *home = _waitFor<HomeScreen>();
    QVERIFY2(home, "signing in again did not open the shell");
    QCOMPARE(awaitTask(UserStorageService().getUser())->phoneNumber, secondPhone);

    _step(QStringLiteral("second start with stored session"));
    // Destroys the window, so home dangles until the next line assigns the new shell.
    _start(1000);
    home = _waitFor<HomeScreen>();
    QVERIFY2(home, "the stored session did not lead to the shell");
    // With the shell found, this also rules out a hidden sign-in page below it; the same goes for
    // profile completion on the next line.
    QVERIFY(!_window->findChild<LoginScreen *>());
    QVERIFY(!_window->findChild<CompleteProfileScreen *>());
    QCOMPARE(Navigator::root(home)->depth(), 1);
    // The theme chosen before logging out is still in force, and the tile names the user.
    QCOMPARE(AppThemeService::instance().themeMode(), ThemeMode::dark);
    QTRY_COMPARE(home->sidebar()->accountName(), QStringLiteral("سارا کریمی"));
    _screenshot(QStringLiteral("j12-second-start"));

    _checkStalls();
}

void TestAccountJourneyEndToEnd::sectionsInNarrowAndWideWindows() {
    QVERIFY2(_window, "needs the window of the second start");
    HomeScreen *home = _waitFor<HomeScreen>(0);
    QVERIFY2(home, "needs the shell of the second start");
    // Checked at the end to show that changing between the layouts kept the same shell and did not
    // replace it.
    QPointer<HomeScreen> guard(home);

    struct Layout {
        const char *name;
        int width;
    };
    // The two widths must lie on either side of HomeScreen::wideWidth, or only one kind of
    // navigation would be tested.
    for (const Layout layout : {Layout{"narrow", 700}, Layout{"wide", 1300}}) {
        _step(QStringLiteral("resize to %1").arg(layout.width));
        _window->resize(layout.width, 720);
        const bool wide = layout.width >= HomeScreen::wideWidth;
        // The sidebar may need a moment to follow the resize, but the bottom bar is compared
        // without retrying, so both have to switch together.
        QTRY_COMPARE(home->sidebar()->isVisible(), wide);
        QCOMPARE(home->bottomBar()->isVisible(), !wide);
        if (wide)
            QVERIFY(home->sidebar()->isExpanded());

        // From the last section back to the first, so every one is a real move.
        for (int index = HomeScreen::sectionCount - 1; index >= 0; --index) {
            _step(QStringLiteral("%1 section %2").arg(layout.name).arg(index));
            const QString item = wide ? QStringLiteral("sidebar-item-%1").arg(index)
                                      : QStringLiteral("bottom-bar-item-%1").arg(index);
            // Clicks the real navigation button of the current layout rather than calling showTab,
            // so the button's connection to the shell is tested as well.
            QAbstractButton *button = _window->findChild<QAbstractButton *>(item);
            QVERIFY2(button && button->isVisible(), qPrintable(item));
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_COMPARE(home->currentIndex(), index);
            QTRY_VERIFY(home->section(index)->isVisible());
            // Exactly one section may be visible; a section left showing beneath the new one fails
            // here.
            for (int other = 0; other < HomeScreen::sectionCount; ++other)
                if (other != index)
                    QVERIFY(!home->section(other)->isVisible());
            QTest::qWait(150); // the section's own loading runs under the watchdog
        }
    }
    QVERIFY(guard);
    QCOMPARE(homeKey.currentState(), home);
    QCOMPARE(home->currentIndex(), static_cast<int>(HomeScreen::dashboard));

    // Comes before the screenshots so that the extra section changes made for them are not part of
    // the measured steps.
    _checkStalls();

    // Screenshots of each section (the shell's own layouts at the three widths).
    for (int index = 0; index < HomeScreen::sectionCount; ++index) {
        home->showTab(index);
        QTest::qWait(300);
        _screenshot(QStringLiteral("j13-section-%1").arg(index));
    }
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here,
// after the class definition.
KELVORA_WIDGET_TEST_MAIN(TestAccountJourneyEndToEnd)
#include "tst_account_journey_e2e.moc"
