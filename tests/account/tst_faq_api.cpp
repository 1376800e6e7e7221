#include "features/remote/remote_app_config.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/api/faq_api_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"

#include <QtTest>
#include <memory>

using namespace kelvora;

class TestFaqApi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void readsTheListInServerOrder();
    void nullDataIsAnEmptyList();
    void failures_data();
    void failures();

private:
    std::unique_ptr<ScriptableServer> _server;
    std::unique_ptr<TempStores> _stores;
};

void TestFaqApi::init() {
    _stores = std::make_unique<TempStores>();
    _server = std::make_unique<ScriptableServer>();
    QVERIFY(_server->start());
    RemoteAppConfig::instance().baseUrl = _server->baseUrl();
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok-faq");
    awaitTask(UserStorageService().saveUser(user));
}

void TestFaqApi::cleanup() {
    _server.reset();
    _stores.reset();
}

void TestFaqApi::readsTheListInServerOrder() {
    _server->enqueue(200, R"({"isSuccess":true,"data":[
        {"id":"7","question":"دوم","answer":"پاسخ دوم","displayOrder":"3"},
        {"id":2,"question":42,"answer":null,"displayOrder":1},
        {"id":"x","question":"سوم","answer":true,"displayOrder":[1]}]})");
    const QList<FaqModel> faqs = awaitTask(FaqApiService().getFaqs());

    const RecordedRequest request = _server->lastRequest();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, QStringLiteral("/Faq/list"));
    QCOMPARE(request.rawQuery, QString());
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-faq"));

    // The order is the server's, whatever "displayOrder" says; odd ids and orders count 0.
    const QList<FaqModel> expected = {
        {QStringLiteral("دوم"), QStringLiteral("پاسخ دوم")},
        {QStringLiteral("42"), QString()},
        {QStringLiteral("سوم"), QStringLiteral("true")},
    };
    QCOMPARE(faqs, expected);
}

void TestFaqApi::nullDataIsAnEmptyList() {
    _server->enqueue(200, R"({"isSuccess":true,"data":null})");
    QVERIFY(awaitTask(FaqApiService().getFaqs()).isEmpty());
    _server->enqueue(200, R"({"isSuccess":true})");
    QVERIFY(awaitTask(FaqApiService().getFaqs()).isEmpty());
}

void TestFaqApi::failures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("stateMessage"); // empty: a format error is expected
    QTest::newRow("server failure without message")
        << 500 << QByteArray(R"({"isSuccess":false})")
        << QStringLiteral("خطا در دریافت سوالات متداول");
    QTest::newRow("server message")
        << 409 << QByteArray(R"({"isSuccess":false,"message":"دسترسی ندارید"})")
        << QStringLiteral("دسترسی ندارید");
    QTest::newRow("element not an object")
        << 200 << QByteArray(R"({"isSuccess":true,"data":[{"question":"a"},"b"]})") << QString();
    QTest::newRow("data an object")
        << 200 << QByteArray(R"({"isSuccess":true,"data":{"question":"a"}})") << QString();
}

void TestFaqApi::failures() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, stateMessage);
    _server->enqueue(status, body);
    try {
        awaitTask(FaqApiService().getFaqs());
        QFAIL("expected a failure");
    } catch (const StateError &error) {
        QCOMPARE(error.message(), stateMessage);
    } catch (const FormatError &) {
        QVERIFY(stateMessage.isEmpty());
    } catch (const std::exception &error) {
        QFAIL(qPrintable(errorText(error)));
    }
}

QTEST_GUILESS_MAIN(TestFaqApi)
#include "tst_faq_api.moc"
