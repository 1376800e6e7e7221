/*
 * Runs the account tab inside a real navigator window, against a local scripted server and
 * temporary stores, and judges it by what it shows, what it stores and which requests it sends.
 * The set-up before a test rebuilds the server, window and stored user and puts shared settings
 * back, so that a test starts from the same signed-in state. Tests steer the server by changing
 * the answer fields, which are read when a request arrives, so a change between two clicks affects
 * the second one. They drive the interface with synthetic clicks and keys, wait for asynchronous
 * results with the QTRY macros, and then compare stores, toasts and request counts.
 */
#include "features/remote/remote_app_config.h"
#include "screens/auth/login_screen.h"
#include "screens/faq/faq_screen.h"
#include "screens/profile/choice_picker_sheet.h"
#include "screens/profile/edit_profile_dialog.h"
#include "screens/profile/profile_tab.h"
#include "screens/profile/profile_widgets.h"
#include "screens/profile/theme_picker_sheet.h"
#include "services/StorageServices/preference_store.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/app_theme_service.h"
#include "services/auth_session_service.h"
#include "services/reminder_setting_service.h"
#include "services/session_reminders.h"
#include "support/await_task.h"
#include "support/fake_url_launcher.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "widgets/desktop_sidebar.h"
#include "widgets/general/dialog_action_button.h"
#include "widgets/general/navigator.h"
#include "widgets/general/overlay_layer.h"
#include "widgets/general/toast_host.h"
#include "widgets/header_account.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace kelvora;

namespace {

// The fourth member, which is no input to these tests, stays an empty string. Passing {} for a
// name or the phone gives a null QString, the case of a profile without that value.
UserProfileModel profileOf(const QString &first, const QString &last, const QString &phone) {
    return UserProfileModel{first, last, phone, QString()};
}

// Builds the reply to a profile GET; phone number and email are the same for any name. The
// two-argument arg() fills both places in one pass, so a "%2" inside the first name would not be
// replaced again. Nothing is escaped for JSON, so the names must hold no quotes or backslashes.
QByteArray profileBody(const QString &first, const QString &last) {
    return QStringLiteral(R"({"isSuccess":true,"data":{"firstName":"%1","lastName":"%2",)"
                          R"("phoneNumber":"09121234567","email":"a@b.c"}})")
        .arg(first, last)
        .toUtf8();
}

} // namespace

// Qt Test calls init() and cleanup() around each test function, and around each row of a
// data-driven one, so the three logging-in, editing and calling tables below get a fresh window
// and server per row. The functions run in the order of their declaration here, but none needs a
// result of another.
class TestProfileTab : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void titleAndInitial_data();
    void titleAndInitial();
    void failedFetchOffersRetry();
    void editSaveRules_data();
    void editSaveRules();
    void editSavedUpdatesStoreAndRefetches();
    void editCancelledSendsNothing();
    void editSavedByReturn();
    void editOverABrokenConnectionSaysSoInPersian();
    void themeChoiceWrittenOnce();
    void sessionReminderChoiceIsKeptAndFollowed();
    void logoutOnlyOnConfirmation_data();
    void logoutOnlyOnConfirmation();
    void supportCall_data();
    void supportCall();
    void faqRowOpensTheQuestions();

private:
    ProfileTab *openTab();
    EditProfileDialog *openEditDialog(ProfileTab *tab);
    // Both arguments must match exactly. The count covers the whole test so far, including the
    // requests the tab sends when it opens.
    int requestsTo(const QByteArray &method, const QString &path) const;
    QString toastText() const;

    // These members are destroyed explicitly in cleanup(), because the order matters: widgets may
    // still use the server and the stores.
    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<ScriptableServer> _server;
    std::unique_ptr<QWidget> _window;
    // Kept here so that a test can set the launcher's result and read the addresses it was given,
    // while the code under test reaches the same object as the installed instance.
    std::shared_ptr<FakeUrlLauncher> _launcher;
    // Owned by _window as its child, so it dangles from cleanup() until the next init() creates
    // another one.
    Navigator *_navigator = nullptr;
    // The GET and PUT answers are separate so that a test can let the load succeed and the save
    // fail. The request handler reads these fields at the moment of the request.
    QByteArray _profileAnswer;
    int _profileStatus = 200;
    QByteArray _updateAnswer;
    int _updateStatus = 200;
};

// The order counts: temporary stores first, because setting the theme and saving the user write to
// storage; then the server, because its address goes into the configuration; and the window last,
// so that widgets find the user and the address in place.
void TestProfileTab::init() {
    _stores = std::make_unique<TempStores>();
    _server = std::make_unique<ScriptableServer>();
    QVERIFY(_server->start());
    RemoteAppConfig::instance().baseUrl = _server->baseUrl();
    RemoteAppConfig::instance().supportMobileNumber = QStringLiteral("02112345678");
    // The session, theme and configuration objects are shared by the whole process. Without
    // putting them back, a logout or a theme chosen in one test would carry over into the next.
    AuthSessionService::instance().reset();
    awaitTask(AppThemeService::instance().setThemeMode(ThemeMode::system));
    _launcher = FakeUrlLauncher::install();
    // The stored user has the same names as the server's first answer but another email address,
    // so a test can tell what a save did to the stored record.
    UserInfoModel user;
    user.token = QStringLiteral("tok-p");
    user.firstName = QStringLiteral("مریم");
    user.lastName = QStringLiteral("کاظمی");
    user.phoneNumber = QStringLiteral("09121234567");
    user.email = QStringLiteral("old@example.com");
    awaitTask(UserStorageService().saveUser(user));

    _profileStatus = 200;
    _profileAnswer = profileBody(QStringLiteral("مریم"), QStringLiteral("کاظمی"));
    _updateStatus = 200;
    _updateAnswer = R"({"isSuccess":true,"data":true})";
    // One handler serves both methods on this path. It captures this rather than copies of the
    // answers, which is what lets a test change the reply after the server has started.
    _server->on(QStringLiteral("/user/profile"), [this](const RecordedRequest &request) {
        if (request.method == "PUT")
            return ScriptedResponse{_updateStatus, _updateAnswer};
        return ScriptedResponse{_profileStatus, _profileAnswer};
    });
    _server->on(QStringLiteral("/Notification/unread-count"), [](const RecordedRequest &) {
        return ScriptedResponse{200, R"({"isSuccess":true,"data":{"count":0}})"};
    });

    _window = std::make_unique<QWidget>();
    _window->resize(900, 800);
    _navigator = new Navigator(_window.get());
    (new QVBoxLayout(_window.get()))->addWidget(_navigator);
    _window->show();
    // The long duration keeps a toast readable until the test ends; otherwise it could vanish
    // between appearing and being compared.
    ToastHost::of(_window.get())->setDuration(60000);
}

// The window goes first, taking the tab, any open dialog and their pending work with it, while the
// server and the stores still exist. The launcher is uninstalled before this class drops its own
// reference, and the stores go last.
void TestProfileTab::cleanup() {
    _window.reset();
    _server.reset();
    FakeUrlLauncher::setInstance(nullptr);
    _launcher.reset();
    _stores.reset();
}

// Returns while the first profile request is still on its way: the tab is in its loading state, so
// callers wait for State::profile before they touch a row. The returned pointer is for looking
// only; the page on the navigator holds the tab.
ProfileTab *TestProfileTab::openTab() {
    auto *tab = new ProfileTab;
    _navigator->push(new Page(tab));
    return tab;
}

// The dialog must exist as soon as the click returns, as it is looked up without waiting; the
// result is null if none opened. Callers keep it in a QPointer because the dialog is deleted when
// it closes, and the pointer turning null is how they notice.
EditProfileDialog *TestProfileTab::openEditDialog(ProfileTab *tab) {
    QTest::mouseClick(requireChild<QToolButton>(tab, QStringLiteral("profile-edit")),
                      Qt::LeftButton);
    return _window->findChild<EditProfileDialog *>();
}

int TestProfileTab::requestsTo(const QByteArray &method, const QString &path) const {
    int count = 0;
    for (const RecordedRequest &request : _server->requests())
        count += request.method == method && request.path == path ? 1 : 0;
    return count;
}

// Empty while no toast has been shown, which tests use to prove that an action stayed silent.
QString TestProfileTab::toastText() const {
    return ToastHost::of(_window.get())->currentMessage();
}

// The rows go down the fallbacks: names, then the phone number, then a fixed title. The initial is
// the first character of whichever text was chosen, so a phone number gives "0".
void TestProfileTab::titleAndInitial_data() {
    QTest::addColumn<UserProfileModel>("profile");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("initial");
    QTest::newRow("nothing") << profileOf({}, {}, {}) << QStringLiteral("پروفایل کاربر")
                             << QStringLiteral("پ");
    // Names made of spaces count as missing, not as a title of two blanks.
    QTest::newRow("blank names, phone")
        << profileOf(QStringLiteral("  "), QStringLiteral(" "), QStringLiteral("09120000000"))
        << QStringLiteral("09120000000") << QStringLiteral("0");
    // Only the outer ends are trimmed. The two spaces inside the expected title are the first
    // name's trailing space plus the one that joins the names.
    QTest::newRow("names trimmed")
        << profileOf(QStringLiteral(" علی "), QStringLiteral("رضایی "), QStringLiteral("0912"))
        << QStringLiteral("علی  رضایی") << QStringLiteral("ع");
    QTest::newRow("last name only") << profileOf({}, QStringLiteral("رضایی"), {})
                                    << QStringLiteral("رضایی") << QStringLiteral("ر");
    // A character outside the basic plane is one initial, not half of one.
    QTest::newRow("astral first character")
        << profileOf(QStringLiteral("\U0001D400bc"), {}, {}) << QStringLiteral("\U0001D400bc")
        << QStringLiteral("\U0001D400");
}

void TestProfileTab::titleAndInitial() {
    QFETCH(UserProfileModel, profile);
    QFETCH(QString, title);
    QFETCH(QString, initial);
    QCOMPARE(ProfileTab::_profileTitle(profile), title);
    QCOMPARE(ProfileTab::_profileInitial(profile), initial);
}

// The server fails first and recovers before the click on retry. Two GET requests in the end prove
// that the retry asked once more and that the tab did not repeat the failed request by itself.
void TestProfileTab::failedFetchOffersRetry() {
    _profileStatus = 500;
    _profileAnswer = R"({"isSuccess":false})";
    ProfileTab *tab = openTab();
    // Checked without waiting: no event loop has run since the tab was pushed, so the reply cannot
    // have been handled yet.
    QCOMPARE(tab->state(), ProfileTab::State::loading);
    QTRY_COMPARE(tab->state(), ProfileTab::State::unavailable);
    QVERIFY(requireChild<QLabel>(tab, QStringLiteral("profile-unavailable-text"))->isVisible());

    // Must be changed before the click, since the handler answers with whatever the fields hold
    // when the second request comes in. The other name shows that the title comes from the new
    // reply.
    _profileStatus = 200;
    _profileAnswer = profileBody(QStringLiteral("سارا"), QStringLiteral("احمدی"));
    QTest::mouseClick(requireChild<QPushButton>(tab, QStringLiteral("profile-retry")),
                      Qt::LeftButton);
    QTRY_COMPARE(tab->state(), ProfileTab::State::profile);
    QCOMPARE(requestsTo("GET", QStringLiteral("/user/profile")), 2);
    QCOMPARE(requireChild<QWidget>(tab, QStringLiteral("profile-title"))->toolTip(),
             QStringLiteral("سارا احمدی"));
}

// Three ways for a save to fail: stopped by the field's own rule, refused inside a successful
// reply, and refused with a message from the server.
void TestProfileTab::editSaveRules_data() {
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("fieldError"); // under the last-name field; empty: none
    QTest::addColumn<QString>("toast");
    QTest::addColumn<int>("updates"); // PUT requests sent

    // The letters are checked before anything is sent, so the status and the empty answer of this
    // row are not used and the expected number of updates is 0.
    QTest::newRow("latin last name")
        << QStringLiteral("Smith") << 200 << QByteArray()
        << QStringLiteral("نام خانوادگی فقط باید شامل حروف فارسی باشد") << QString() << 0;
    // Status 200 and isSuccess true are not enough: "data":false still means the profile was not
    // updated, and the tab's own text is shown.
    QTest::newRow("data false") << QStringLiteral("رضایی") << 200
                                << QByteArray(R"({"isSuccess":true,"data":false})") << QString()
                                << QStringLiteral(
                                       "به‌روزرسانی پروفایل ناموفق بود")
                                << 1;
    // A message in the reply takes the place of the general failure text.
    QTest::newRow("server message")
        << QStringLiteral("رضایی") << 409
        << QByteArray(R"({"isSuccess":false,"message":"نام تکراری است"})") << QString()
        << QStringLiteral("نام تکراری است") << 1;
}

// Each row edits only the last name, so an error under the first-name field would be wrong in all
// of them.
void TestProfileTab::editSaveRules() {
    QFETCH(QString, lastName);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, fieldError);
    QFETCH(QString, toast);
    QFETCH(int, updates);
    _updateStatus = status;
    _updateAnswer = answer;
    ProfileTab *tab = openTab();
    QTRY_COMPARE(tab->state(), ProfileTab::State::profile);
    QPointer<EditProfileDialog> dialog = openEditDialog(tab);
    QVERIFY(dialog);
    // The dialog starts from the loaded profile. Without this check, a row could pass with a first
    // name that was never filled in.
    QCOMPARE(dialog->firstNameField()->text(), QStringLiteral("مریم"));
    QCOMPARE(dialog->lastNameField()->text(), QStringLiteral("کاظمی"));

    dialog->lastNameField()->setText(lastName);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // A row that sends nothing has no toast to wait for. For the others, the toast marks the point
    // at which the reply has been handled.
    if (updates > 0)
        QTRY_COMPARE(toastText(), toast);
    QTRY_VERIFY(!dialog->isSaving());
    QCOMPARE(requestsTo("PUT", QStringLiteral("/user/profile")), updates);
    QCOMPARE(dialog->lastNameError()->isVisible(), !fieldError.isEmpty());
    QCOMPARE(dialog->lastNameError()->text(), fieldError);
    QVERIFY(!dialog->firstNameError()->isVisible());
    // Failures keep the dialog open for another try; the stored user is unchanged.
    QVERIFY(dialog && !dialog->isFinished());
    // The button is disabled during a save, so it has to come back or the user could not try
    // again.
    QVERIFY(dialog->saveButton()->isEnabled());
    QCOMPARE(awaitTask(UserStorageService().getUser())->lastName, QStringLiteral("کاظمی"));
}

// Follows one successful save through everything it touches: the request body, the stored user,
// the second fetch, the tab's title and the two widgets outside the tab.
void TestProfileTab::editSavedUpdatesStoreAndRefetches() {
    // Stored ahead of the edit so that the check of isDarkMode further down can show that saving a
    // profile does not lose the dark setting.
    awaitTask(UserStorageService().saveThemeMode(ThemeModeSetting::dark));
    // The shell's other places that show the name, visible all along.
    auto *header = new HeaderAccount(_window.get());
    // Both widgets are plain children of the window, outside its layout, and are destroyed with
    // it. They already show the name before the tab is opened, so it does not come from the tab's
    // fetch.
    auto *sidebar = new DesktopSidebar(_window.get());
    header->show();
    sidebar->show();
    QTRY_COMPARE(header->displayName(), QStringLiteral("مریم کاظمی"));
    QTRY_COMPARE(sidebar->accountName(), QStringLiteral("مریم کاظمی"));
    ProfileTab *tab = openTab();
    QTRY_COMPARE(tab->state(), ProfileTab::State::profile);
    QPointer<EditProfileDialog> dialog = openEditDialog(tab);
    // The spaces around both names are there to be trimmed; neither the request nor the store may
    // contain them.
    dialog->firstNameField()->setText(QStringLiteral("  زهرا "));
    dialog->lastNameField()->setText(QStringLiteral("محمدی  "));
    _updateStatus = 200;
    // Set after the dialog was filled and before the save, so the fetch that follows the save
    // brings the new names. With the old answer, the tab would return to the previous title.
    _profileAnswer = profileBody(QStringLiteral("زهرا"), QStringLiteral("محمدی"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // Still inside the same turn of the event loop, so the request is unanswered. Both buttons are
    // off in that time: a second click cannot send a second PUT, and the dialog cannot be
    // cancelled under a running save.
    QVERIFY(dialog->isSaving());
    QVERIFY(!dialog->saveButton()->isEnabled() && !dialog->cancelButton()->isEnabled());

    QTRY_VERIFY(dialog.isNull());
    QTRY_COMPARE(toastText(), QStringLiteral("پروفایل به‌روزرسانی شد"));
    // A reference to the server's own list, searched for its first PUT; the iterator found is
    // valid only while no further request is added.
    const QList<RecordedRequest> &requests = _server->requests();
    const auto put = std::find_if(requests.begin(), requests.end(),
                                  [](const RecordedRequest &r) { return r.method == "PUT"; });
    QVERIFY(put != requests.end());
    // Compared byte for byte: compact JSON, first name before last name, and no phone number or
    // email sent along.
    QCOMPARE(put->body, QStringLiteral(R"({"firstName":"زهرا","lastName":"محمدی"})").toUtf8());

    // The save keeps the token and phone number, so the user stays signed in, and replaces the
    // names. The address stored by init() is empty afterwards.
    const UserInfoModel stored = *awaitTask(UserStorageService().getUser());
    QCOMPARE(stored.token, QStringLiteral("tok-p"));
    QCOMPARE(stored.phoneNumber, QStringLiteral("09121234567"));
    QCOMPARE(stored.firstName, QStringLiteral("زهرا"));
    QCOMPARE(stored.lastName, QStringLiteral("محمدی"));
    QCOMPARE(stored.email, QString());
    QVERIFY(stored.isDarkMode);

    QTRY_COMPARE(tab->state(), ProfileTab::State::profile);
    // One fetch for opening and one after the save. The header and the sidebar add none, so they
    // take the new name without asking the server for it.
    QCOMPARE(requestsTo("GET", QStringLiteral("/user/profile")), 2);
    QCOMPARE(requireChild<QWidget>(tab, QStringLiteral("profile-title"))->toolTip(),
             QStringLiteral("زهرا محمدی"));
    // At once, without opening another section.
    QTRY_COMPARE(header->displayName(), QStringLiteral("زهرا محمدی"));
    QTRY_COMPARE(sidebar->accountName(), QStringLiteral("زهرا محمدی"));
}

// An invalid last name is typed first, to show that leaving neither checks nor sends it. The
// outside click goes to the window itself at (5, 790), the bottom left corner of a 900 by 800
// window, so Qt decides which widget gets it, as with a real click.
void TestProfileTab::editCancelledSendsNothing() {
    ProfileTab *tab = openTab();
    QTRY_COMPARE(tab->state(), ProfileTab::State::profile);
    QPointer<EditProfileDialog> dialog = openEditDialog(tab);
    dialog->lastNameField()->setText(QStringLiteral("Smith"));
    // Tapping outside does not close this dialog.
    QTest::mouseClick(_window->windowHandle(), Qt::LeftButton, {}, QPoint(5, 790));
    // A QTRY check would pass at once here. The wait gives a dialog that wrongly reacts to the
    // click time to close.
    QTest::qWait(50);
    QVERIFY(dialog && !dialog->isFinished());
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(requestsTo("PUT", QStringLiteral("/user/profile")), 0);
    // Just the fetch from opening the tab: cancelling does not load the profile again.
    QCOMPARE(requestsTo("GET", QStringLiteral("/user/profile")), 1);
    QCOMPARE(toastText(), QString());
}

// Return in the last-name field has to act like the save button. Exactly one PUT means the key is
// not handled twice, by the field and by the button.
void TestProfileTab::editSavedByReturn() {
    ProfileTab *tab = openTab();
    QTRY_COMPARE(tab->state(), ProfileTab::State::profile);
    QPointer<EditProfileDialog> dialog = openEditDialog(tab);
    dialog->lastNameField()->setText(QStringLiteral("محمدی"));
    _updateStatus = 200;
    dialog->lastNameField()->setFocus();
    QTest::keyClick(dialog->lastNameField(), Qt::Key_Return);
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(requestsTo("PUT", QStringLiteral("/user/profile")), 1);
}

// First a real change, then two ways of changing nothing. The second half removes the stored keys,
// so a needless write would show up as a key that exists again.
void TestProfileTab::themeChoiceWrittenOnce() {
    ProfileTab *tab = openTab();
    QTRY_COMPARE(tab->state(), ProfileTab::State::profile);
    auto *row = requireChild<ProfileWidgets::ActionTile>(tab, QStringLiteral("profile-theme-mode"));
    QCOMPARE(row->trailingText(), QStringLiteral("سیستم"));
    QCOMPARE(row->subtitle(), QStringLiteral("همگام با تنظیمات دستگاه"));
    PreferenceStore &store = PreferenceStore::instance();

    // Choosing another mode: applied and stored, with the dark-mode flag.
    QTest::mouseClick(row, Qt::LeftButton);
    QPointer<ThemePickerSheet> sheet = _window->findChild<ThemePickerSheet *>();
    QVERIFY(sheet);
    QVERIFY(sheet->row(ThemeMode::system)->isChecked());
    QTest::mouseClick(sheet->row(ThemeMode::dark), Qt::LeftButton);
    QTRY_COMPARE(AppThemeService::instance().themeMode(), ThemeMode::dark);
    // The flag is waited for and the mode is then read at once, so the test relies on theme_mode
    // being stored by the time dark_mode is.
    QTRY_COMPARE(store.getBool(QStringLiteral("dark_mode")), std::optional<bool>(true));
    QCOMPARE(store.getString(QStringLiteral("theme_mode")), std::optional<QString>("dark"));
    QCOMPARE(row->trailingText(), QStringLiteral("تیره"));
    QCOMPARE(row->subtitle(), QStringLiteral("نمای تیره و کم‌نور"));
    // Waiting for the deletion matters for the next part too: a sheet still closing could be found
    // in place of the new one.
    QTRY_VERIFY(sheet.isNull());

    // The mode already selected, or dismissing the sheet: nothing is written.
    store.remove(QStringLiteral("theme_mode"));
    store.remove(QStringLiteral("dark_mode"));
    QSignalSpy changes(&AppThemeService::instance(), &AppThemeService::themeModeChanged);
    QTest::mouseClick(row, Qt::LeftButton);
    sheet = requireChild<ThemePickerSheet>(_window.get());
    QVERIFY(sheet->row(ThemeMode::dark)->isChecked());
    QTest::mouseClick(sheet->row(ThemeMode::dark), Qt::LeftButton);
    QTRY_VERIFY(sheet.isNull());
    QTest::mouseClick(row, Qt::LeftButton);
    sheet = requireChild<ThemePickerSheet>(_window.get());
    QTest::keyClick(sheet->row(ThemeMode::dark), Qt::Key_Escape);
    QTRY_VERIFY(sheet.isNull());
    // Time for a late write to arrive before the absence of both keys is checked.
    QTest::qWait(20);
    QVERIFY(!store.getString(QStringLiteral("theme_mode")).has_value());
    QVERIFY(!store.getBool(QStringLiteral("dark_mode")).has_value());
    QCOMPARE(changes.size(), 0);
}

// Uses a live SessionReminders object beside the tab, to show that the choice reaches it through
// the setting and not through the screen.
void TestProfileTab::sessionReminderChoiceIsKeptAndFollowed() {
    // Reminders are waiting for a session two days ahead.
    SessionReminders reminders;
    ProjectModel project;
    project.id = 3;
    // Two days leave both moments, one day before and two hours before, in the future, so a timer
    // is needed whichever of them is chosen.
    project.nextSessionDate = QDateTime::currentDateTimeUtc().addDays(2);
    reminders.setProjects({project});
    QVERIFY(reminders.timerActive());

    ProfileTab *tab = openTab();
    QTRY_COMPARE(tab->state(), ProfileTab::State::profile);
    auto *row =
        requireChild<ProfileWidgets::ActionTile>(tab, QStringLiteral("profile-session-reminders"));
    QCOMPARE(row->text(), QStringLiteral("یادآوری جلسات"));
    // Nothing has been chosen in this test yet, so this is the default: both reminders.
    QCOMPARE(row->trailingText(), QStringLiteral("هر دو"));
    QCOMPARE(row->subtitle(), QStringLiteral("یک روز و دو ساعت پیش از هر جلسه"));

    QTest::mouseClick(row, Qt::LeftButton);
    QPointer<ChoicePickerSheet> sheet =
        requireChild<ChoicePickerSheet>(_window.get(), QStringLiteral("session-reminders-sheet"));
    QVERIFY(sheet->row(QStringLiteral("session-reminders-both"))->isChecked());
    QTest::mouseClick(sheet->row(QStringLiteral("session-reminders-off")), Qt::LeftButton);
    QTRY_VERIFY(sheet.isNull());
    // Read without waiting, so the choice has to be in the store by the time the sheet is gone.
    QCOMPARE(PreferenceStore::instance().getString(QStringLiteral("session_reminders")),
             std::optional<QString>(QStringLiteral("off")));
    QCOMPARE(row->trailingText(), QStringLiteral("خاموش"));
    QCOMPARE(row->subtitle(),
             QStringLiteral("یادآوری جلسات نشان داده نمی‌شود"));
    // The reminders follow at once: nothing waits any more.
    QVERIFY(!reminders.timerActive());

    // Dismissed: nothing changes. Then "two hours before" wakes the reminders again.
    QTest::mouseClick(row, Qt::LeftButton);
    sheet =
        requireChild<ChoicePickerSheet>(_window.get(), QStringLiteral("session-reminders-sheet"));
    QVERIFY(sheet->row(QStringLiteral("session-reminders-off"))->isChecked());
    QTest::keyClick(sheet->row(QStringLiteral("session-reminders-off")), Qt::Key_Escape);
    QTRY_VERIFY(sheet.isNull());
    QCOMPARE(ReminderSettingService::instance().setting(), ReminderSetting::off);
    QTest::mouseClick(row, Qt::LeftButton);
    sheet =
        requireChild<ChoicePickerSheet>(_window.get(), QStringLiteral("session-reminders-sheet"));
    QTest::mouseClick(sheet->row(QStringLiteral("session-reminders-two_hours_before")),
                      Qt::LeftButton);
    QTRY_VERIFY(sheet.isNull());
    QCOMPARE(row->trailingText(), QStringLiteral("دو ساعت قبل"));
    QCOMPARE(ReminderSettingService::instance().setting(), ReminderSetting::twoHoursBefore);
    QVERIFY(reminders.timerActive());
    // Due 7200 seconds before the session. If the day-before reminder were still active, the next
    // one would be due 22 hours earlier.
    QCOMPARE(reminders.nextDue(),
             SessionSchedule::sessionInstant(project.nextSessionDate)->addSecs(-2 * 3600));
}

// The answer is either the object name of a button in the dialog or one of two special words,
// "outside" and "Return", which the test turns into a window click and a key press.
void TestProfileTab::logoutOnlyOnConfirmation_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("signedOut");
    QTest::newRow("cancel") << QStringLiteral("confirm-dialog-cancel") << false;
    QTest::newRow("outside") << QStringLiteral("outside") << false;
    QTest::newRow("confirm") << QStringLiteral("confirm-dialog-confirm") << true;
    QTest::newRow("Return") << QStringLiteral("Return") << true;
}

// Leaving by the cancel button or an outside click must keep both the page and the stored user;
// confirming must drop both.
void TestProfileTab::logoutOnlyOnConfirmation() {
    QFETCH(QString, answer);
    QFETCH(bool, signedOut);
    ProfileTab *tab = openTab();
    QTRY_COMPARE(tab->state(), ProfileTab::State::profile);
    QTest::mouseClick(requireChild<QAbstractButton>(tab, QStringLiteral("profile-logout")),
                      Qt::LeftButton);
    QWidget *dialog = _window->findChild<QWidget *>(QStringLiteral("confirm-dialog"));
    QVERIFY(dialog);
    if (answer == QLatin1String("outside"))
        QTest::mouseClick(_window->windowHandle(), Qt::LeftButton, {}, QPoint(5, 790));
    else if (answer == QLatin1String("Return")) // no button has the focus: the dialog takes it
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog,
                        Qt::Key_Return);
    else
        QTest::mouseClick(requireChild<QAbstractButton>(dialog, answer), Qt::LeftButton);
    // Either condition will do: no overlay at all, or other overlays but no confirmation dialog
    // among them.
    QTRY_VERIFY(_window->findChildren<OverlayLayer *>().isEmpty() ||
                !_window->findChild<QWidget *>(QStringLiteral("confirm-dialog")));

    if (signedOut) {
        // The login screen is a page itself, while the tab is the content of one, hence the
        // different checks in the two branches. Depth 1 means it replaced the stack, so going back
        // cannot lead to the account again.
        QTRY_VERIFY(qobject_cast<LoginScreen *>(_navigator->currentPage()));
        QTRY_COMPARE(_navigator->depth(), 1);
        QVERIFY(!awaitTask(UserStorageService().getUser()).has_value());
    } else {
        // A wrongly started logout would need a moment to show, so the unchanged state is checked
        // after a short wait.
        QTest::qWait(20);
        QCOMPARE(_navigator->depth(), 1);
        QVERIFY(_navigator->currentPage()->content() == tab);
        QVERIFY(awaitTask(UserStorageService().getUser()).has_value());
    }
    // Logging out is local: nothing but the profile and the bell's count is asked.
    for (const RecordedRequest &request : _server->requests())
        QVERIFY(request.method == "GET");
}

// The launched column is empty where no call may be attempted. In the failing row the address is
// still recorded, because the launcher was asked and answered false.
void TestProfileTab::supportCall_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("launchWorks");
    QTest::addColumn<QString>("launched");
    QTest::addColumn<QString>("toast");
    QTest::newRow("number trimmed") << QStringLiteral(" 02112345678 ") << true
                                    << QStringLiteral("tel:02112345678") << QString();
    QTest::newRow("no number") << QStringLiteral("  ") << true << QString()
                               << QStringLiteral("شماره پشتیبانی در دسترس نیست");
    QTest::newRow("launch fails") << QStringLiteral("02112345678") << false
                                  << QStringLiteral("tel:02112345678")
                                  << QStringLiteral("امکان برقراری تماس وجود ندارد");
}

// The number and the launcher's result replace those from init() and are set before the tab opens,
// so they are in place whenever the tab reads them.
void TestProfileTab::supportCall() {
    QFETCH(QString, number);
    QFETCH(bool, launchWorks);
    QFETCH(QString, launched);
    QFETCH(QString, toast);
    RemoteAppConfig::instance().supportMobileNumber = number;
    _launcher->result = launchWorks;
    ProfileTab *tab = openTab();
    QTRY_COMPARE(tab->state(), ProfileTab::State::profile);
    QTest::mouseClick(requireChild<QAbstractButton>(tab, QStringLiteral("profile-support")),
                      Qt::LeftButton);
    // Zero or one: a blank number must not produce an address of just "tel:", and a failed launch
    // must not be repeated.
    QCOMPARE(_launcher->launched.size(), launched.isEmpty() ? 0 : 1);
    if (!launched.isEmpty())
        QCOMPARE(_launcher->launched.first().toString(), launched);
    QTRY_COMPARE(toastText(), toast);
}

// Depth 2 shows that the questions lie on top of the account page, which stays below to return to.
void TestProfileTab::faqRowOpensTheQuestions() {
    ProfileTab *tab = openTab();
    QTRY_COMPARE(tab->state(), ProfileTab::State::profile);
    QTest::mouseClick(requireChild<QAbstractButton>(tab, QStringLiteral("profile-faq")),
                      Qt::LeftButton);
    QVERIFY(qobject_cast<FaqScreen *>(_navigator->currentPage()));
    QCOMPARE(_navigator->depth(), 2);
}

// Loads the profile normally and takes the server away only before the save, so the failure is one
// of the connection and has no status or message to show.
void TestProfileTab::editOverABrokenConnectionSaysSoInPersian() {
    ProfileTab *tab = openTab();
    QTRY_COMPARE(tab->state(), ProfileTab::State::profile);
    QPointer<EditProfileDialog> dialog = openEditDialog(tab);
    dialog->firstNameField()->setText(QStringLiteral("زهرا"));
    dialog->lastNameField()->setText(QStringLiteral("محمدی"));
    // Nothing listens there any more: the connection is refused.
    const QUrl base(RemoteAppConfig::instance().baseUrl);
    // The address is copied before this and set again after it, so the save goes to the closed
    // port whatever the server's destruction does to the setting. From here on requestsTo() must
    // not be called, as it reads from _server; the reset in cleanup() then has nothing left to do.
    _server.reset();
    RemoteAppConfig::instance().baseUrl = base.toString();
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // Waits for any text first, so that a wrong message fails the next comparison at once and is
    // printed, rather than running into the timeout.
    QTRY_VERIFY(!toastText().isEmpty());
    QCOMPARE(toastText(), QStringLiteral("ویرایش پروفایل انجام نشد. لطفاً دوباره تلاش کنید."));
    QVERIFY(dialog && !dialog->isSaving());
}

// A class with Q_OBJECT declared in a .cpp file needs its moc output included after the
// declaration, which is why the include below comes last.
KELVORA_WIDGET_TEST_MAIN(TestProfileTab)
#include "tst_profile_tab.moc"
