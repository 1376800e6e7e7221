#include "notification_fixture.h"
#include "support/program_look.h"

#include "features/remote/remote_app_config.h"
#include "screens/notifications/notification_list_model.h"
#include "screens/notifications/notifications_screen.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/auth_session_service.h"
#include "services/notification_state.h"
#include "support/await_task.h"
#include "support/temp_stores.h"
#include "widgets/general/navigator.h"
#include "widgets/general/page.h"
#include "widgets/notification_bell.h"

#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace kelvora;

using State = NotificationsScreen::State;

class TestNotificationsScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void readsEveryPage_data();
    void readsEveryPage();
    void marksTheUnseenSeenInOneRequestAndClearsEveryBell();
    void nothingUnseenSendsNoMarkSeen();
    void countArrivingMeanwhileShowsAgain();
    void markSeenFailureKeepsTheOwnFlags();
    void failedPageShowsRetryWhichLoadsAgain();
    void serverIgnoringThePageEndsTheList();
    void closingStopsThePageLoop();

private:
    NotificationsScreen *open();
    QList<bool> seenFlags(NotificationsScreen *screen) const;

    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<ScriptableServer> _server;
    std::unique_ptr<NotificationFixture> _fixture;
    std::unique_ptr<QWidget> _window;
    Navigator *_navigator = nullptr;
};

void TestNotificationsScreen::init() {
    _stores = std::make_unique<TempStores>();
    _server = std::make_unique<ScriptableServer>();
    QVERIFY(_server->start());
    _fixture = std::make_unique<NotificationFixture>(*_server);
    RemoteAppConfig::instance().baseUrl = _server->baseUrl();
    AuthSessionService::instance().reset();
    NotificationState::instance().resetForTesting();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));

    _window = std::make_unique<QWidget>();
    _window->resize(600, 800);
    _navigator = new Navigator(_window.get());
    (new QVBoxLayout(_window.get()))->addWidget(_navigator);
    _navigator->push(new Page);
    _window->show();
}

void TestNotificationsScreen::cleanup() {
    _window.reset();
    _fixture.reset();
    _server.reset();
    _stores.reset();
}

NotificationsScreen *TestNotificationsScreen::open() {
    auto *screen = new NotificationsScreen;
    _navigator->push(screen);
    return screen;
}

QList<bool> TestNotificationsScreen::seenFlags(NotificationsScreen *screen) const {
    QList<bool> flags;
    for (const NotificationModel &notification : screen->model()->notifications())
        flags.append(notification.isSeen);
    return flags;
}

void TestNotificationsScreen::readsEveryPage_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<QList<int>>("pages");
    QTest::addColumn<State>("state");
    QTest::newRow("250") << 250 << QList<int>{1, 2, 3} << State::list;
    QTest::newRow("exactly 100") << 100 << QList<int>{1, 2} << State::list;
    QTest::newRow("none") << 0 << QList<int>{1} << State::empty;
}

void TestNotificationsScreen::readsEveryPage() {
    QFETCH(int, total);
    QFETCH(QList<int>, pages);
    QFETCH(State, state);
    _fixture->fill(total, 0);
    NotificationsScreen *screen = open();
    QCOMPARE(screen->state(), State::loading);
    QTRY_COMPARE(screen->state(), state);
    QCOMPARE(_fixture->listedPages(), pages);
    QCOMPARE(screen->model()->rowCount(), total);
    if (total > 0) {
        // Server order kept across pages.
        QCOMPARE(screen->model()->notifications().first().id, 1);
        QCOMPARE(screen->model()->notifications().last().id, total);
        QVERIFY(screen->listView()->isVisible());
    } else {
        QVERIFY(requireChild<QWidget>(screen, QStringLiteral("notifications-empty"))->isVisible());
    }
    const RecordedRequest first = _fixture->requestsTo(QStringLiteral("/Notification/list"))[0];
    QCOMPARE(first.queryValue(QStringLiteral("pageSize")), QStringLiteral("100"));
    QCOMPARE(first.queryValue(QStringLiteral("unreadOnly")), QStringLiteral("false"));
}

void TestNotificationsScreen::marksTheUnseenSeenInOneRequestAndClearsEveryBell() {
    _fixture->fill(5, 3);
    auto *firstPage = _navigator->currentPage();
    auto *bellA = new NotificationBell({}, firstPage);
    auto *bellB = new NotificationBell({}, firstPage);
    QTRY_COMPARE(bellA->count(), 3);
    QTRY_COMPARE(bellB->count(), 3);

    NotificationsScreen *screen = open();
    QTRY_COMPARE(screen->state(), State::list);
    const auto marks = _fixture->requestsTo(QStringLiteral("/Notification/mark-seen"));
    QCOMPARE(marks.size(), 1);
    QCOMPARE(marks[0].body, QByteArray("[1,2,3]"));
    QCOMPARE(bellA->count(), 0);
    QCOMPARE(bellB->count(), 0);
    QCOMPARE(NotificationState::instance().unreadCount(), std::optional<qint64>(0));
    QCOMPARE(seenFlags(screen), QList<bool>(5, true));
}

void TestNotificationsScreen::nothingUnseenSendsNoMarkSeen() {
    _fixture->fill(4, 0);
    NotificationsScreen *screen = open();
    QTRY_COMPARE(screen->state(), State::list);
    // The count is still asked for after the list, so wait for it before looking.
    QTRY_COMPARE(_fixture->requestsTo(QStringLiteral("/Notification/unread-count")).size(), 1);
    QVERIFY(_fixture->requestsTo(QStringLiteral("/Notification/mark-seen")).isEmpty());
}

void TestNotificationsScreen::countArrivingMeanwhileShowsAgain() {
    _fixture->fill(2, 2);
    _fixture->countOverride = 1; // one arrived after the list was read
    auto *bell = new NotificationBell({}, _navigator->currentPage());
    QTRY_COMPARE(bell->count(), 1);
    NotificationsScreen *screen = open();
    QTRY_COMPARE(screen->state(), State::list);
    QCOMPARE(NotificationState::instance().unreadCount(), std::optional<qint64>(1));
    QCOMPARE(bell->count(), 1);
    QCOMPARE(NotificationState::instance().seenGeneration(), 1);
}

void TestNotificationsScreen::markSeenFailureKeepsTheOwnFlags() {
    _fixture->fill(3, 2);
    NotificationState::instance().setLoadedCount(2, 0);
    _fixture->failMarkSeen = true;
    NotificationsScreen *screen = open();
    QTRY_COMPARE(screen->state(), State::list);
    QCOMPARE(seenFlags(screen), (QList<bool>{false, false, true}));
    // Not marked: the count stays where it was and is not asked for again.
    QCOMPARE(NotificationState::instance().unreadCount(), std::optional<qint64>(2));
    QCOMPARE(NotificationState::instance().seenGeneration(), 0);
    QVERIFY(_fixture->requestsTo(QStringLiteral("/Notification/unread-count")).isEmpty());
}

void TestNotificationsScreen::failedPageShowsRetryWhichLoadsAgain() {
    _fixture->fill(150, 1);
    _fixture->failingPage = 2;
    NotificationsScreen *screen = open();
    QTRY_COMPARE(screen->state(), State::failed);
    // A failed page fails the whole load: nothing is marked.
    QVERIFY(_fixture->requestsTo(QStringLiteral("/Notification/mark-seen")).isEmpty());
    auto *retry = screen->findChild<QPushButton *>(QStringLiteral("notifications-retry"));
    QVERIFY(retry && retry->isVisible());
    QCOMPARE(retry->text(), QStringLiteral("تلاش مجدد"));

    _fixture->failingPage.reset();
    QTest::mouseClick(retry, Qt::LeftButton);
    QTRY_COMPARE(screen->state(), State::list);
    QCOMPARE(screen->model()->rowCount(), 150);
    QCOMPARE(_fixture->listedPages(), (QList<int>{1, 2, 1, 2}));
}

KELVORA_WIDGET_TEST_MAIN(TestNotificationsScreen)
#include "tst_notifications_screen.moc"

void TestNotificationsScreen::serverIgnoringThePageEndsTheList() {
    // Every page comes back as the first one: the list ends at the first page with nothing new.
    _fixture->fill(250, 0);
    _fixture->ignorePage = true;
    NotificationsScreen *screen = open();
    QTRY_COMPARE(screen->state(), State::list);
    QCOMPARE(screen->model()->notifications().size(), 100);
    QCOMPARE(_fixture->listedPages(), (QList<int>{1, 2}));
    QTest::qWait(200);
    QCOMPARE(_fixture->listedPages().size(), 2);
}

void TestNotificationsScreen::closingStopsThePageLoop() {
    _fixture->fill(250, 250);
    _fixture->listDelayMs = 150;
    NotificationState::instance().setLoadedCount(250,
                                                 NotificationState::instance().seenGeneration());
    QPointer<NotificationsScreen> screen = open();
    QTRY_COMPARE(_fixture->listedPages().size(), 1);
    screen->close();
    QTest::qWait(600);
    QCOMPARE(_fixture->listedPages(), QList<int>{1});
    QVERIFY(_fixture->requestsTo(QStringLiteral("/Notification/mark-seen")).isEmpty());
    QCOMPARE(_fixture->unseenCount(), 250);
    QCOMPARE(NotificationState::instance().unreadCount(), std::optional<qint64>(250));
    QVERIFY(!screen);
}
