/*
 * Checks the sign-in and profile calls against a scripted local server, from the exact request
 * sent to the state left in the user store and the session object. Tests queue answers with
 * enqueue() before making the calls that consume them, then compare the returned result, the
 * recorded request and what is stored. Refusals and broken answers are expected as unsuccessful
 * results from AuthApi, while UserApiService is expected to return no value or to throw, depending
 * on the case. Each test starts with its own server and stores, since init() rebuilds both.
 */
#include "features/remote/remote_app_config.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/api/auth_api.h"
#include "services/api/user_api_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"

#include <QtTest>
#include <memory>

using namespace kelvora;

namespace {

// The token is the part the request tests look at; the names differ from those in the scripted
// answers, so stored data cannot be mistaken for an answer.
UserInfoModel storedUser(const QString &token) {
    UserInfoModel user;
    user.token = token;
    user.firstName = QStringLiteral("مریم");
    user.lastName = QStringLiteral("کاظمی");
    user.phoneNumber = QStringLiteral("09121111111");
    return user;
}

// Reads through a newly made service, so the result shows what the store holds and not what a test
// kept in a variable. An empty optional means nobody is stored.
std::optional<UserInfoModel> currentUser() {
    return awaitTask(UserStorageService().getUser());
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and around each row of a
// data-driven one. A slot named with the suffix _data supplies the rows for the slot of the same
// name without it.
class TestAuthApi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void sendOtpRequest();
    void sendOtpFailures_data();
    void sendOtpFailures();
    void verifyOtpRequest();
    void verifyOtpStoresTheUser();
    void verifyOtpFailuresStoreNothing_data();
    void verifyOtpFailuresStoreNothing();
    void verifyOtpEmptyTokenIsStored();
    void getUserProfile();
    void getUserProfileRefusedOrBroken();
    void updateUserProfile_data();
    void updateUserProfile();

private:
    std::unique_ptr<ScriptableServer> _server;
    std::unique_ptr<TempStores> _stores;
};

void TestAuthApi::init() {
    _stores = std::make_unique<TempStores>();
    _server = std::make_unique<ScriptableServer>();
    QVERIFY(_server->start());
    // The base URL is set directly, so these tests need no configuration document. It has to be
    // repeated for every new server, or calls would go to the previous one.
    RemoteAppConfig::instance().baseUrl = _server->baseUrl();
    AuthSessionService::instance().reset();
}

// The server goes first and the stores after it, the reverse of the order in which init() made
// them.
void TestAuthApi::cleanup() {
    _server.reset();
    _stores.reset();
}

void TestAuthApi::sendOtpRequest() {
    // A signed-in user must not leak its token into the sign-in calls.
    awaitTask(UserStorageService().saveUser(storedUser(QStringLiteral("stored-token"))));
    _server->enqueue(200, R"({"isSuccess":true,"data":{"isNewUser":true,"expiresInSeconds":120}})");

    AuthApi api;
    const auto result =
        awaitTask(api.sendOtp(QStringLiteral("09120000000"), QStringLiteral("d-1")));
    QVERIFY(result.isSuccess);
    QVERIFY(result.data.has_value());

    QCOMPARE(_server->requestCount(), 1);
    const RecordedRequest request = _server->lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QStringLiteral("/auth/send-otp"));
    // The body is compared byte for byte, so the order of the members counts as well: phoneNumber
    // has to come before deviceId.
    QCOMPARE(request.body, QByteArray(R"({"phoneNumber":"09120000000","deviceId":"d-1"})"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QVERIFY(!request.hasHeader("Authorization"));
}

// Each row gives a status, a body and the message the user should get. Three sources of text are
// covered: the connection text for answers that cannot be used, the server's own message when it
// sends one, and a general text when the answer is empty or is not marked as successful.
void TestAuthApi::sendOtpFailures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    const QString connection = QStringLiteral("خطا در ارتباط با سرور");
    QTest::newRow("data null") << 200 << QByteArray(R"({"isSuccess":true,"data":null})")
                               << connection;
    QTest::newRow("data missing") << 200 << QByteArray(R"({"isSuccess":true})") << connection;
    QTest::newRow("data not an object")
        << 200 << QByteArray(R"({"isSuccess":true,"data":[]})") << connection;
    // The number arrives as the text "600"; it is not converted, and the whole answer counts as
    // broken.
    QTest::newRow("member of wrong kind")
        << 200 << QByteArray(R"({"isSuccess":true,"data":{"expiresInSeconds":"600"}})")
        << connection;
    // The spaces around the server's message are expected to be removed before it reaches the
    // user.
    QTest::newRow("429 with message") << 429 << QByteArray(R"({"message":"  لطفا صبر کنید "})")
                                      << QStringLiteral("لطفا صبر کنید");
    QTest::newRow("500 without message") << 500 << QByteArray("{}") << connection;
    QTest::newRow("500 not JSON") << 500 << QByteArray("<html>") << connection;
    QTest::newRow("200 not JSON") << 200 << QByteArray("oops") << connection;
    QTest::newRow("root is a list") << 200 << QByteArray("[1]") << connection;
    QTest::newRow("refused with message")
        << 200 << QByteArray(R"({"isSuccess":false,"message":"شماره نامعتبر"})")
        << QStringLiteral("شماره نامعتبر");
    // An empty body is treated differently from an unreadable one: "" leads to the general text,
    // while "oops" above leads to the connection text.
    QTest::newRow("empty body") << 200 << QByteArray() << QStringLiteral("خطایی رخ داده است");
    // The text "true" does not count as the boolean true, so the answer is a refusal without a
    // message.
    QTest::newRow("isSuccess not a boolean")
        << 200 << QByteArray(R"({"isSuccess":"true"})") << QStringLiteral("خطایی رخ داده است");
}

void TestAuthApi::sendOtpFailures() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    _server->enqueue(status, body);
    const auto result = awaitTask(AuthApi().sendOtp(QStringLiteral("0912"), QStringLiteral("d")));
    QVERIFY(!result.isSuccess);
    QVERIFY(!result.data.has_value());
    QCOMPARE(result.message.value_or(QStringLiteral("<none>")), expected);
}

void TestAuthApi::verifyOtpRequest() {
    awaitTask(UserStorageService().saveUser(storedUser(QStringLiteral("stored-token"))));
    // One refusal for each of the two calls below. Refusing keeps the stored user out of play, as
    // this test looks only at the requests.
    _server->enqueue(200, R"({"isSuccess":false})");
    _server->enqueue(200, R"({"isSuccess":false})");

    VerifyOtpRequest request{QStringLiteral("09120000000"), QStringLiteral("12345"),
                             QStringLiteral("dev-9"), VerifyOtpRequest::desktopPlatform};
    awaitTask(AuthApi().verifyOtp(request));
    // Without a platform the member has to be left out of the body altogether, not sent as null or
    // as an empty text.
    request.clientPlatform.reset();
    awaitTask(AuthApi().verifyOtp(request));

    QCOMPARE(_server->requestCount(), 2);
    const RecordedRequest withPlatform = _server->requests().at(0);
    QCOMPARE(withPlatform.method, QByteArray("POST"));
    QCOMPARE(withPlatform.path, QStringLiteral("/auth/verify-otp"));
    QCOMPARE(withPlatform.body,
             QByteArray(R"({"phoneNumber":"09120000000","otpCode":"12345","deviceId":"dev-9",)"
                        R"("clientPlatform":"windows"})"));
    QVERIFY(!withPlatform.hasHeader("Authorization"));
    QCOMPARE(_server->requests().at(1).body,
             QByteArray(R"({"phoneNumber":"09120000000","otpCode":"12345","deviceId":"dev-9"})"));
}

void TestAuthApi::verifyOtpStoresTheUser() {
    // The theme is saved before anybody signs in. The stored user is later expected to have
    // isDarkMode true, so signing in must not reset an earlier choice.
    awaitTask(UserStorageService().saveThemeMode(ThemeModeSetting::dark));
    // The session is marked as expired first, so the false checked at the end has to come from the
    // sign-in itself.
    AuthSessionService::instance().expireSession();
    // The top-level token wins over one inside "user"; "email" is absent.
    _server->enqueue(200, R"({"isSuccess":true,"data":{"success":true,"token":"tok-1",)"
                          R"("user":{"firstName":"علی","lastName":"رضایی",)"
                          R"("phoneNumber":"09123334444","token":"inner"}}})");

    const auto result = awaitTask(AuthApi().verifyOtp(
        {QStringLiteral("09123334444"), QStringLiteral("11111"), QStringLiteral("d")}));
    QVERIFY(result.isSuccess);
    QCOMPARE(result.data->token, QStringLiteral("tok-1"));

    const std::optional<UserInfoModel> user = currentUser();
    QVERIFY(user.has_value());
    QCOMPARE(user->token, QStringLiteral("tok-1"));
    QCOMPARE(user->firstName, QStringLiteral("علی"));
    QCOMPARE(user->lastName, QStringLiteral("رضایی"));
    QCOMPARE(user->phoneNumber, QStringLiteral("09123334444"));
    // The answer has no "email", and the stored user then has an empty text rather than a failed
    // parse.
    QCOMPARE(user->email, QString(""));
    QCOMPARE(user->isDarkMode, true);
    QCOMPARE(AuthSessionService::instance().sessionExpired(), false);
}

// An answer can refuse at two levels: the outer isSuccess for the request and data.success for the
// code. The rows cover both, along with error statuses and members of the wrong kind.
void TestAuthApi::verifyOtpFailuresStoreNothing_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    // The refused answer still carries the token "t", which must not be stored.
    QTest::newRow("code refused without message")
        << 200 << QByteArray(R"({"isSuccess":true,"data":{"success":false,"token":"t"}})")
        << QStringLiteral("کد تایید نامعتبر است");
    QTest::newRow("success not the literal true")
        << 200 << QByteArray(R"({"isSuccess":true,"data":{"success":"true","token":"t"}})")
        << QStringLiteral("کد تایید نامعتبر است");
    // A message sent as the number 42 is shown as the text "42", although wrong kinds inside
    // "user" break the answer in the last two rows.
    QTest::newRow("code refused, message as number")
        << 200 << QByteArray(R"({"isSuccess":true,"data":{"success":false,"message":42}})")
        << QStringLiteral("42");
    QTest::newRow("envelope refused")
        << 200 << QByteArray(R"({"isSuccess":false,"message":"کد منقضی شده"})")
        << QStringLiteral("کد منقضی شده");
    QTest::newRow("422 with message")
        << 422 << QByteArray(R"({"message":"کد اشتباه"})") << QStringLiteral("کد اشتباه");
    QTest::newRow("data missing") << 200 << QByteArray(R"({"isSuccess":true})")
                                  << QStringLiteral("خطا در ارتباط با سرور");
    // The code was accepted here, but a "user" that cannot be read turns the whole sign-in into a
    // failure, so no half-filled user is stored.
    QTest::newRow("user of wrong kind")
        << 200 << QByteArray(R"({"isSuccess":true,"data":{"success":true,"user":"x"}})")
        << QStringLiteral("خطا در ارتباط با سرور");
    QTest::newRow("user name of wrong kind")
        << 200 << QByteArray(R"({"isSuccess":true,"data":{"success":true,"user":{"firstName":1}}})")
        << QStringLiteral("خطا در ارتباط با سرور");
}

void TestAuthApi::verifyOtpFailuresStoreNothing() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    // Starting from an expired session lets the last check show that a failed sign-in leaves that
    // state alone; only a successful one clears it.
    AuthSessionService::instance().expireSession();
    _server->enqueue(status, body);
    const auto result = awaitTask(
        AuthApi().verifyOtp({QStringLiteral("0912"), QStringLiteral("1"), QStringLiteral("d")}));
    QVERIFY(!result.isSuccess);
    QCOMPARE(result.message.value_or(QStringLiteral("<none>")), expected);
    QVERIFY(!currentUser().has_value());
    QCOMPARE(AuthSessionService::instance().sessionExpired(), true);
}

// An empty token is accepted when data.success is true: the call succeeds and the user is stored
// with token "". Code that reads the store therefore cannot take a stored user as proof of a
// usable token.
void TestAuthApi::verifyOtpEmptyTokenIsStored() {
    _server->enqueue(200, R"({"isSuccess":true,"data":{"success":true,"token":"",)"
                          R"("user":{"firstName":"ا"}}})");
    const auto result = awaitTask(
        AuthApi().verifyOtp({QStringLiteral("0912"), QStringLiteral("1"), QStringLiteral("d")}));
    QVERIFY(result.isSuccess);
    const std::optional<UserInfoModel> user = currentUser();
    QVERIFY(user.has_value());
    QCOMPARE(user->token, QString(""));
    QCOMPARE(user->firstName, QStringLiteral("ا"));
}

void TestAuthApi::getUserProfile() {
    awaitTask(UserStorageService().saveUser(storedUser(QStringLiteral("stored-token"))));
    const QByteArray profile = R"({"isSuccess":true,"data":{"id":7,"firstName":"سارا",)"
                               R"("lastName":"احمدی","phoneNumber":"0912","role":"user"}})";
    // The same answer is queued twice, once for the call that uses the stored token and once for
    // the call that is given one.
    _server->enqueue(200, profile);
    _server->enqueue(200, profile);

    UserApiService service;
    const auto stored = awaitTask(service.getUserProfile());
    QVERIFY(stored.has_value());
    QCOMPARE(stored->firstName, QStringLiteral("سارا"));
    QCOMPARE(stored->lastName, QStringLiteral("احمدی"));
    QCOMPARE(stored->email, QString(""));
    // A token passed in takes precedence over the stored one and is trimmed, so " given-token " is
    // sent as "Bearer given-token".
    const auto given = awaitTask(service.getUserProfile(QStringLiteral(" given-token ")));
    QVERIFY(given.has_value());

    QCOMPARE(_server->requests().at(0).method, QByteArray("GET"));
    QCOMPARE(_server->requests().at(0).path, QStringLiteral("/user/profile"));
    QCOMPARE(_server->requests().at(0).header("Authorization"), QByteArray("Bearer stored-token"));
    QCOMPARE(_server->requests().at(1).header("Authorization"), QByteArray("Bearer given-token"));
}

// The steps share one stored user and run in a fixed order. The 401 has to stay last, because it
// removes the user that the earlier steps rely on.
void TestAuthApi::getUserProfileRefusedOrBroken() {
    UserApiService service;
    awaitTask(UserStorageService().saveUser(storedUser(QStringLiteral("stored-token"))));

    // 403: no profile, and the local session stays.
    _server->enqueue(403, R"({"message":"forbidden"})");
    QVERIFY(!awaitTask(service.getUserProfile()).has_value());
    QVERIFY(currentUser().has_value());

    // Kind errors fail the whole answer.
    _server->enqueue(200, R"({"isSuccess":true,"data":{"id":"7","firstName":"a"}})");
    // An id sent as the text "7" raises instead of being converted. Unlike a refusal, a malformed
    // answer does not come back as an empty optional.
    QVERIFY_THROWS_EXCEPTION(FormatError, awaitTask(service.getUserProfile()));
    _server->enqueue(200, R"({"isSuccess":true,"data":{"id":7,"role":3}})");
    QVERIFY_THROWS_EXCEPTION(FormatError, awaitTask(service.getUserProfile()));
    // A successful answer without "data" is malformed too, not an empty profile.
    _server->enqueue(200, R"({"isSuccess":true})");
    QVERIFY_THROWS_EXCEPTION(FormatError, awaitTask(service.getUserProfile()));

    // Server failure: the call's default message.
    _server->enqueue(500, "");
    // A try block is used because the message is compared as well as the type. QFAIL covers the
    // case in which nothing is thrown.
    try {
        awaitTask(service.getUserProfile());
        QFAIL("a 500 answer must raise");
    } catch (const StateError &error) {
        QCOMPARE(error.message(), QStringLiteral("خطا در دریافت پروفایل"));
    }

    // 401: no profile, and the stored user is gone with the session-expired signal raised.
    _server->enqueue(401, "");
    // A 401 gives the caller the same empty optional as a 403; the difference lies in the side
    // effects, so both the store and the session object are checked.
    QVERIFY(!awaitTask(service.getUserProfile()).has_value());
    QVERIFY(!currentUser().has_value());
    QCOMPARE(AuthSessionService::instance().sessionExpired(), true);
}

// The update counts as confirmed only when data is the JSON literal true. The text "true" and a
// missing member give false without raising; an isSuccess of false is a separate case at the end
// of the test.
void TestAuthApi::updateUserProfile_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("expected");
    QTest::newRow("confirmed") << QByteArray(R"({"isSuccess":true,"data":true})") << true;
    QTest::newRow("data false") << QByteArray(R"({"isSuccess":true,"data":false})") << false;
    QTest::newRow("data as text") << QByteArray(R"({"isSuccess":true,"data":"true"})") << false;
    QTest::newRow("no data") << QByteArray(R"({"isSuccess":true})") << false;
}

void TestAuthApi::updateUserProfile() {
    QFETCH(QByteArray, body);
    QFETCH(bool, expected);
    awaitTask(UserStorageService().saveUser(storedUser(QStringLiteral("stored-token"))));
    _server->enqueue(200, body);
    // The leading space in the first name is sent as typed, in contrast to the token given to
    // getUserProfile, which is trimmed.
    QCOMPARE(awaitTask(UserApiService().updateUserProfile(QStringLiteral(" نام"),
                                                          QStringLiteral("فامیل"))),
             expected);
    const RecordedRequest request = _server->lastRequest();
    QCOMPARE(request.method, QByteArray("PUT"));
    QCOMPARE(request.path, QStringLiteral("/user/profile"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer stored-token"));
    QCOMPARE(QString::fromUtf8(request.body),
             QStringLiteral(R"({"firstName":" نام","lastName":"فامیل"})"));

    // Queued after the first call has used up its answer. A refusal of the whole request raises
    // with the call's default message, whereas data false above is an ordinary return value.
    _server->enqueue(200, R"({"isSuccess":false})");
    try {
        awaitTask(UserApiService().updateUserProfile(QStringLiteral("a"), QStringLiteral("b")));
        QFAIL("a refused update must raise");
    } catch (const StateError &error) {
        QCOMPARE(error.message(),
                 QStringLiteral("خطا در به‌روزرسانی پروفایل"));
    }
}

// These tests need no windows, so they run with a QCoreApplication. The moc file is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestAuthApi)
#include "tst_auth_api.moc"
