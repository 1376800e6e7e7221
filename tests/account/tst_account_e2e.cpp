#include "app_entry.h"
#include "features/remote/remote_app_config.h"
#include "models/user/verify_otp_request.h"
#include "screens/auth/login_screen.h"
#include "screens/home/home_screen.h"
#include "screens/notifications/notification_list_model.h"
#include "screens/notifications/notifications_screen.h"
#include "screens/profile/edit_profile_dialog.h"
#include "screens/profile/profile_tab.h"
#include "screens/profile/theme_picker_sheet.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/api/auth_api.h"
#include "services/api/notification_api_service.h"
#include "services/api/user_api_service.h"
#include "services/app_theme_service.h"
#include "support/await_task.h"
#include "support/devserver_process.h"
#include "support/program_look.h"
#include "support/temp_stores.h"
#include "widgets/general/dialog_action_button.h"
#include "widgets/general/navigator.h"
#include "widgets/notification_bell.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace kelvora;

namespace {

// A number the sample data does not know: signing in creates its user with a welcome
// notification.
const QString phone = QStringLiteral("09357778899");

} // namespace

// The account pages against the reference server: a stored session opens the shell, the
// profile is edited, the theme switched, the notifications read (every badge goes to 0) and
// the user logs out.
class TestAccountEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void profileThemeNotificationsAndLogout();

private:
    template <typename Widget> Widget *_waitFor(int timeoutMs = 15000);

    DevServerProcess _server;
    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<QWidget> _window;
};

void TestAccountEndToEnd::initTestCase() {
    if (DevServerProcess::binaryPath().isEmpty())
        QSKIP("The reference server was not built (KELVORA_DEVSERVER is not set)");
    QVERIFY2(_server.start(), qPrintable(_server.error()));
    _stores = std::make_unique<TempStores>();
    const QByteArray config = _server.configUrl().toString().toUtf8();
    qputenv("KELVORA_REMOTE_CONFIG_URL", config);
    qputenv("KELVORA_REMOTE_CONFIG_URL2", config);
}

void TestAccountEndToEnd::cleanupTestCase() {
    _window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _stores.reset();
    _server.stop();
}

template <typename Widget> Widget *TestAccountEndToEnd::_waitFor(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        for (Widget *widget : _window->findChildren<Widget *>())
            if (widget->isVisible())
                return widget;
        QTest::qWait(20);
    }
    return nullptr;
}

void TestAccountEndToEnd::profileThemeNotificationsAndLogout() {
    // Sign in through the services, as an earlier run of the program would have.
    QVERIFY(awaitTask(RemoteAppConfig::instance().load()));
    AuthApi auth;
    QVERIFY(awaitTask(auth.sendOtp(phone, QStringLiteral("e2e-device"))).isSuccess);
    const QString code = _server.waitForOtp(phone, 10000);
    QVERIFY2(!code.isEmpty(), qPrintable(_server.output()));
    VerifyOtpRequest request{phone, code, QStringLiteral("e2e-device"), std::nullopt};
    QVERIFY(awaitTask(auth.verifyOtp(request)).isSuccess);
    QVERIFY(awaitTask(
        UserApiService().updateUserProfile(QStringLiteral("مریم"), QStringLiteral("احمدی"))));
    QCOMPARE(awaitTask(NotificationApiService().getUnreadCount()), 1);

    RemoteAppConfig::instance().resetForTesting();
    _window = std::make_unique<QWidget>();
    _window->resize(1000, 720);
    AppEntry::main(_window.get(), {});
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    HomeScreen *home = _waitFor<HomeScreen>();
    QVERIFY2(home, "the stored session did not lead to the shell");
    home->showTab(HomeScreen::profile);
    auto *tab = qobject_cast<ProfileTab *>(home->section(HomeScreen::profile));
    QVERIFY(tab);
    QTRY_COMPARE_WITH_TIMEOUT(tab->state(), ProfileTab::State::profile, 10000);
    QCOMPARE(ProfileTab::_profileTitle(*tab->profile()), QStringLiteral("مریم احمدی"));

    // Editing the names.
    QTest::mouseClick(requireChild<QToolButton>(tab, QStringLiteral("profile-edit")),
                      Qt::LeftButton);
    QPointer<EditProfileDialog> dialog = _window->findChild<EditProfileDialog *>();
    QVERIFY(dialog);
    dialog->lastNameField()->setText(QStringLiteral("رضوی"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 10000);
    // The tab reloads its profile once the closed dialog's result reaches it.
    QTRY_VERIFY_WITH_TIMEOUT(tab->state() == ProfileTab::State::profile &&
                                 tab->profile()->lastName == QStringLiteral("رضوی"),
                             10000);
    QCOMPARE(awaitTask(UserStorageService().getUser())->lastName, QStringLiteral("رضوی"));

    // Switching to the dark theme.
    QTest::mouseClick(requireChild<QAbstractButton>(tab, QStringLiteral("profile-theme-mode")),
                      Qt::LeftButton);
    QPointer<ThemePickerSheet> sheet = _window->findChild<ThemePickerSheet *>();
    QVERIFY(sheet);
    QTest::mouseClick(sheet->row(ThemeMode::dark), Qt::LeftButton);
    QTRY_COMPARE(AppThemeService::instance().themeMode(), ThemeMode::dark);
    QVERIFY(awaitTask(UserStorageService().getDarkMode()));

    // Reading the notifications through the profile header's bell.
    NotificationBell *bell = nullptr;
    for (NotificationBell *candidate : tab->findChildren<NotificationBell *>())
        bell = candidate;
    QVERIFY(bell);
    QTRY_COMPARE_WITH_TIMEOUT(bell->count(), 1, 10000);
    QTest::mouseClick(bell, Qt::LeftButton);
    auto *screen = _waitFor<NotificationsScreen>();
    QVERIFY(screen);
    QTRY_COMPARE_WITH_TIMEOUT(screen->state(), NotificationsScreen::State::list, 10000);
    QVERIFY(screen->model()->rowCount() >= 1);
    QCOMPARE(bell->count(), 0);
    QCOMPARE(awaitTask(NotificationApiService().getUnreadCount()), 0);
    screen->close();
    QTest::qWait(300);
    QCOMPARE(bell->count(), 0);

    // Logging out after confirming.
    QTest::mouseClick(requireChild<QAbstractButton>(tab, QStringLiteral("profile-logout")),
                      Qt::LeftButton);
    auto *confirmButton =
        _window->findChild<QAbstractButton *>(QStringLiteral("confirm-dialog-confirm"));
    QVERIFY(confirmButton);
    QTest::mouseClick(confirmButton, Qt::LeftButton);
    LoginScreen *login = _waitFor<LoginScreen>();
    QVERIFY2(login, "logging out did not return to sign-in");
    QTRY_COMPARE(Navigator::root(login)->depth(), 1);
    QVERIFY(!awaitTask(UserStorageService().getUser()).has_value());
}

KELVORA_WIDGET_TEST_MAIN(TestAccountEndToEnd)
#include "tst_account_e2e.moc"
