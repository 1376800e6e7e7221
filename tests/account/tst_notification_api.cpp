#include "features/remote/remote_app_config.h"
#include "models/notification_model.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/api/notification_api_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"

#include <QtTest>
#include <memory>

using namespace kelvora;

class TestNotificationApi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void listRequestAndReading();
    void listFailures_data();
    void listFailures();
    void unreadCount_data();
    void unreadCount();
    void markAsSeenSendsIdsInOneRequest();
    void markAsSeenWithNoIdsSendsNothing();
    void markAsSeenFailure();

private:
    std::unique_ptr<ScriptableServer> _server;
    std::unique_ptr<TempStores> _stores;
};

void TestNotificationApi::init() {
    _stores = std::make_unique<TempStores>();
    _server = std::make_unique<ScriptableServer>();
    QVERIFY(_server->start());
    RemoteAppConfig::instance().baseUrl = _server->baseUrl();
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok-1");
    awaitTask(UserStorageService().saveUser(user));
}

void TestNotificationApi::cleanup() {
    _server.reset();
    _stores.reset();
}

void TestNotificationApi::listRequestAndReading() {
    _server->enqueue(200, R"({"isSuccess":true,"data":[
        {"id":5,"title":"جلسه","message":"فردا","createdAt":"2024-03-20T09:05:00","isSeen":true},
        {"id":"12","title":42,"message":null,"createdAt":"not a date","isSeen":"true"},
        {}]})");
    const QDateTime before = QDateTime::currentDateTime();
    const auto list = awaitTask(NotificationApiService().getNotifications(3));

    const RecordedRequest request = _server->lastRequest();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, QStringLiteral("/Notification/list"));
    QCOMPARE(request.rawQuery, QStringLiteral("page=3&pageSize=100&unreadOnly=false"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-1"));

    QCOMPARE(list.size(), 3);
    QCOMPARE(list[0].id, 5);
    QCOMPARE(list[0].title, QStringLiteral("جلسه"));
    QVERIFY(list[0].isSeen);
    QCOMPARE(list[0].formattedDate(), QStringLiteral("۱۴۰۳/۰۱/۰۱ ۰۹:۰۵"));
    // A text id is accepted; a text "true" is not the value true, so the notification is unseen.
    QCOMPARE(list[1].id, 12);
    QCOMPARE(list[1].title, QStringLiteral("42"));
    QCOMPARE(list[1].message, QString());
    QVERIFY(!list[1].isSeen);
    // An unreadable or missing date is the time of reading.
    QVERIFY(list[1].createdAt >= before.addSecs(-1));
    QVERIFY(list[2].createdAt >= before.addSecs(-1));
    QCOMPARE(list[2].id, 0);

    const NotificationModel seen = list[1].copyWith();
    QVERIFY(seen.isSeen);
    QCOMPARE(seen.id, 12);
    QCOMPARE(seen.title, list[1].title);
}

void TestNotificationApi::listFailures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("stateMessage"); // empty: a format error is expected

    QTest::newRow("server message")
        << 409 << QByteArray(R"({"isSuccess":false,"message":"خیر"})") << QStringLiteral("خیر");
    QTest::newRow("blank message") << 500 << QByteArray(R"({"isSuccess":false,"message":" "})")
                                   << QStringLiteral("خطا در دریافت اعلان‌ها");
    QTest::newRow("data not a list")
        << 200 << QByteArray(R"({"isSuccess":true,"data":{"items":[]}})") << QString();
    QTest::newRow("element not an object")
        << 200 << QByteArray(R"({"isSuccess":true,"data":[{"id":1}, 7]})") << QString();
}

void TestNotificationApi::listFailures() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, stateMessage);
    _server->enqueue(status, body);
    try {
        awaitTask(NotificationApiService().getNotifications(1));
        QFAIL("expected a failure");
    } catch (const StateError &error) {
        QCOMPARE(error.message(), stateMessage);
    } catch (const FormatError &) {
        QVERIFY(stateMessage.isEmpty());
    } catch (const std::exception &error) {
        QFAIL(qPrintable(errorText(error)));
    }
}

void TestNotificationApi::unreadCount_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("integer") << QByteArray(R"({"count":7})") << qint64(7);
    QTest::newRow("decimal text") << QByteArray(R"({"count":"12"})") << qint64(12);
    QTest::newRow("non-numeric text") << QByteArray(R"({"count":"many"})") << qint64(0);
    QTest::newRow("real") << QByteArray(R"({"count":3.5})") << qint64(0);
    QTest::newRow("missing") << QByteArray(R"({})") << qint64(0);
}

void TestNotificationApi::unreadCount() {
    QFETCH(QByteArray, data);
    QFETCH(qint64, expected);
    _server->enqueue(200, R"({"isSuccess":true,"data":)" + data + "}");
    QCOMPARE(awaitTask(NotificationApiService().getUnreadCount()), expected);
    QCOMPARE(_server->lastRequest().path, QStringLiteral("/Notification/unread-count"));
    QCOMPARE(_server->lastRequest().method, QByteArray("GET"));
}

void TestNotificationApi::markAsSeenSendsIdsInOneRequest() {
    _server->enqueue(200, R"({"isSuccess":true,"data":{"updated":3}})");
    awaitTask(NotificationApiService().markAsSeen({4, 9, 12}));
    QCOMPARE(_server->requestCount(), 1);
    const RecordedRequest request = _server->lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QStringLiteral("/Notification/mark-seen"));
    QCOMPARE(request.body, QByteArray("[4,9,12]"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-1"));
}

void TestNotificationApi::markAsSeenWithNoIdsSendsNothing() {
    awaitTask(NotificationApiService().markAsSeen({}));
    QCOMPARE(_server->requestCount(), 0);
}

void TestNotificationApi::markAsSeenFailure() {
    _server->enqueue(500, R"({"isSuccess":false})");
    try {
        awaitTask(NotificationApiService().markAsSeen({1}));
        QFAIL("expected a failure");
    } catch (const StateError &error) {
        QCOMPARE(error.message(),
                 QStringLiteral("خطا در ثبت مشاهده اعلان‌ها"));
    }
}

QTEST_GUILESS_MAIN(TestNotificationApi)
#include "tst_notification_api.moc"
