// The signed-in shell feeds the session reminders from its case list: a list loaded into the
// shell's store is planned, a session moved in the store is replanned, and the reminders go
// with the shell (signed out, session expired or window closed).
#include "features/remote/remote_app_config.h"
#include "screens/auth/login_screen.h"
#include "screens/home/home_screen.h"
#include "screens/home/session_reminder_notifier.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/auth_session_service.h"
#include "services/case_list_store.h"
#include "services/project_refresh_notifier.h"
#include "support/await_task.h"
#include "support/fake_reminder_tray.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "widgets/general/navigator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace kelvora;

namespace {

// As the case form stores them: the court's wall clock in Tehran (UTC+03:30).
const QString firstStored = QStringLiteral("2026-12-23T09:30:00");
const QDateTime firstSession(QDate(2026, 12, 23), QTime(6, 0), Qt::UTC);
const QString movedStored = QStringLiteral("2026-12-25T11:00:00");
const QDateTime movedSession(QDate(2026, 12, 25), QTime(7, 30), Qt::UTC);

QByteArray listAnswer(const QString &session) {
    const QJsonArray items{
        QJsonObject{{"id", 5},
                    {"title", "مطالبه وجه"},
                    {"status", "InProgress"},
                    {"courtName", "دادگاه عمومی حقوقی تهران"},
                    {"nextSessionDate", session}},
        QJsonObject{{"id", 6}, {"title", "بی جلسه"}, {"status", "new"}},
    };
    return QJsonDocument(QJsonObject{{"isSuccess", true}, {"data", QJsonObject{{"items", items}}}})
        .toJson(QJsonDocument::Compact);
}

enum class Leave { signOut, sessionExpired, windowClosed };

} // namespace

Q_DECLARE_METATYPE(Leave)

class TestShellReminders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void storeFeedsRemindersUntilTheShellGoes_data();
    void storeFeedsRemindersUntilTheShellGoes();

private:
    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<ScriptableServer> _server;
    std::unique_ptr<SessionReminderNotifier> _notifier;
    std::unique_ptr<QWidget> _window;
    FakeReminderTray *_tray = nullptr;
    Navigator *_root = nullptr;
    QPointer<HomeScreen> _home;
    QByteArray _answer;
    QDateTime _now;
};

void TestShellReminders::initTestCase() {
    // Blank sections: the list reaches the store only through this test.
    for (int index = 0; index < HomeScreen::sectionCount; ++index)
        HomeScreen::setSectionFactory(index, [] { return new QWidget; });
}

void TestShellReminders::init() {
    _stores = std::make_unique<TempStores>();
    _server = std::make_unique<ScriptableServer>();
    QVERIFY(_server->start());
    RemoteAppConfig::instance().baseUrl = _server->baseUrl();
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));
    _answer = listAnswer(firstStored);
    _server->on(QStringLiteral("/case/list"), [this](const RecordedRequest &) {
        return ScriptedResponse{200, _answer};
    });

    _now = firstSession.addDays(-3);
    _tray = new FakeReminderTray;
    _notifier = std::make_unique<SessionReminderNotifier>(_tray);
    _notifier->reminders().setClock([this] { return _now; });
    SessionReminderNotifier::setInstance(_notifier.get());

    _window = std::make_unique<QWidget>();
    _window->resize(1000, 700);
    _root = new Navigator(_window.get());
    auto *layout = new QVBoxLayout(_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_root);
    _home = new HomeScreen;
    _root->push(_home);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestShellReminders::cleanup() {
    _window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SessionReminderNotifier::setInstance(nullptr);
    _notifier.reset();
    AuthSessionService::instance().reset();
    _server.reset();
    _stores.reset();
}

void TestShellReminders::storeFeedsRemindersUntilTheShellGoes_data() {
    QTest::addColumn<Leave>("leave");
    QTest::newRow("signed out") << Leave::signOut;
    QTest::newRow("session expired") << Leave::sessionExpired;
    QTest::newRow("window closed") << Leave::windowClosed;
}

void TestShellReminders::storeFeedsRemindersUntilTheShellGoes() {
    QFETCH(Leave, leave);
    SessionReminders &reminders = _notifier->reminders();
    QVERIFY(!reminders.nextDue().isValid());

    // The list loaded into the shell's store is planned: the day-before reminder is next.
    CaseListStore *store = _home->caseListStore();
    awaitTask(store->refresh());
    QCOMPARE(reminders.projects().size(), 2);
    QCOMPARE(reminders.nextDue(), firstSession.addDays(-1));
    QVERIFY(reminders.timerActive());

    // The session moves (edited elsewhere): the change signal reloads the store, which
    // replans the reminders for the new date.
    _answer = listAnswer(movedStored);
    ProjectRefreshNotifier::instance().notifyChanged();
    QTRY_COMPARE(reminders.nextDue(), movedSession.addDays(-1));

    // The old date's reminders never come; the new date's do.
    for (const QDateTime &at : {firstSession.addDays(-1), firstSession.addSecs(-7200)}) {
        _now = at;
        reminders.check();
    }
    QVERIFY(_tray->messages.isEmpty());
    _now = movedSession.addDays(-1);
    reminders.check();
    QCOMPARE(_tray->messages.size(), 1);
    QCOMPARE(_tray->messages[0].second.section(u'\n', 0, 0), QStringLiteral("فردا ساعت ۱۱:۰۰"));
    QVERIFY(_tray->isIconShown());

    // A reload is on its way when the shell goes; its answer arrives after (or, for an
    // expired session, is the refusal that ends it).
    _server->holdRequest(0);
    ProjectRefreshNotifier::instance().notifyChanged();
    QVERIFY(_server->waitForHeld());
    switch (leave) {
    case Leave::signOut:
        // As the profile tab signs out.
        awaitTask(UserStorageService().clearUser());
        AuthSessionService::instance().reset();
        _root->pushAndRemoveAll(new LoginScreen);
        break;
    case Leave::sessionExpired:
        // The server no longer takes the token: the program clears it and signs in again.
        _server->release(ScriptedResponse{401, R"({"isSuccess":false})"});
        break;
    case Leave::windowClosed:
        _window.reset();
        break;
    }
    QTRY_VERIFY(_home.isNull());
    if (leave != Leave::sessionExpired)
        _server->release(ScriptedResponse{200, _answer});
    QTest::qWait(100);

    // Nothing of the gone user's cases is planned, shown or clickable any more.
    QVERIFY(reminders.projects().isEmpty());
    QVERIFY(!reminders.nextDue().isValid());
    QVERIFY(!reminders.timerActive());
    QVERIFY(!_tray->isIconShown());
    QVERIFY(_notifier->pending().isEmpty());
    _now = movedSession.addSecs(-7200);
    reminders.check();
    QCOMPARE(_tray->messages.size(), 1);
    _tray->click();
    if (_window) {
        QVERIFY(qobject_cast<LoginScreen *>(_root->currentPage()));
        QCOMPARE(_root->depth(), 1);
    }
}

KELVORA_WIDGET_TEST_MAIN(TestShellReminders)
#include "tst_shell_reminders.moc"
