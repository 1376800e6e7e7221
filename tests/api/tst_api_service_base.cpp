/*
 * Checks the base that the API services share: how it builds addresses and headers, sends
 * requests, applies deadlines and redirects, reads the answer envelope, and masks its log lines.
 * The network tests use a scripted local server and look at the bytes it recorded; the reading
 * tests build a RawResponse by hand and need no traffic. A user is stored only by the tests that
 * want one, so the default is a request without a token. The base address, the session and the
 * deadline override are global, so init() sets them anew each time.
 */
#include "features/remote/remote_app_config.h"
#include "models/general/api_result.h"
#include "services/api/api_service_base.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/log_capture.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "utils/diagnostics.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>

using namespace kelvora;

namespace {

// Fills the raw bytes and the decoded text from the same body, so the two forms agree as long as
// the body is valid UTF-8.
RawResponse response(int status, const QByteArray &body) {
    return RawResponse{status, body, QString::fromUtf8(body)};
}

UserInfoModel storedUser(const QString &token) {
    UserInfoModel user;
    user.token = token;
    user.firstName = QStringLiteral("سارا");
    user.phoneNumber = QStringLiteral("09120000000");
    return user;
}

} // namespace

class TestApiServiceBase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void buildUriJoinsAsText();
    void refusesUnsafeBaseUrls_data();
    void refusesUnsafeBaseUrls();
    void sendsTheExactRequests();
    void authorizationHeader_data();
    void authorizationHeader();
    void unauthorizedEndsTheSession();
    void unauthorizedWithoutAuthKeepsTheUser();
    void readApiData_data();
    void readApiData();
    void readApiDataFormatErrors();
    void readApiDataAsyncReadsTheSame_data();
    void readApiDataAsyncReadsTheSame();
    void serverErrorMessage();
    void deadlineCoversTheWholeBody();
    void errorStatusesAreAnswers_data();
    void errorStatusesAreAnswers();
    void connectionFailureIsANetworkError();
    void redirectsStayWithinTheScheme();
    void logLinesMaskTokens();
    void apiResultFromJson();

private:
    ScriptableServer *_server = nullptr;
    std::unique_ptr<TempStores> _stores;
    ApiServiceBase _api;
};

void TestApiServiceBase::initTestCase() {
    // The variable is set before configure() is called, so diagnostics start with it in place. The
    // log test depends on the lines they write.
    qputenv("KELVORA_DIAGNOSTICS", "1");
    Diagnostics::configure();
}

void TestApiServiceBase::init() {
    _stores = std::make_unique<TempStores>();
    _server = new ScriptableServer(this);
    QVERIFY(_server->start());
    RemoteAppConfig::instance().baseUrl = _server->baseUrl() + "/api";
    AuthSessionService::instance().reset();
    // The override is static and would reach every service, so it is cleared both before and after
    // a test. A test that stops early then leaves no short deadline behind.
    ApiServiceBase::setDeadlineOverrideForTesting(std::nullopt);
}

void TestApiServiceBase::cleanup() {
    delete _server;
    _stores.reset();
    ApiServiceBase::setDeadlineOverrideForTesting(std::nullopt);
}

void TestApiServiceBase::buildUriJoinsAsText() {
    RemoteAppConfig::instance().baseUrl = QStringLiteral("https://api.example.ir/v2");
    // The /v2 of the base must survive. Resolving "/user/profile" as a relative reference would
    // replace the whole path and lose it.
    QCOMPARE(_api.buildUri("/user/profile").toString(),
             QStringLiteral("https://api.example.ir/v2/user/profile"));
    QCOMPARE(_api.buildUri("/case/list", {{"page", "1"}, {"pageSize", "100"}})
                 .toString(QUrl::FullyEncoded),
             QStringLiteral("https://api.example.ir/v2/case/list?page=1&pageSize=100"));
    // A non-empty map replaces the path's own query; values are percent-encoded and lists
    // repeat their key.
    const QUrl uri = _api.buildUri("/LegalSearch?old=1",
                                   {{"q", "دیه & قصاص=?"}, {"ids", QStringList{"7", "a b"}}});
    // The old=1 of the path is gone. In the values a space becomes %20, & becomes %26, = becomes
    // %3D and ? becomes %3F, so none of them can end a value early. The list of two ids gives two
    // ids entries in their order.
    QCOMPARE(uri.query(QUrl::FullyEncoded),
             QStringLiteral("q=%D8%AF%DB%8C%D9%87%20%26%20%D9%82%D8%B5%D8%A7%D8%B5%3D%3F"
                            "&ids=7&ids=a%20b"));
    // Decoding the query gives the original text back, so the encoding loses nothing.
    QCOMPARE(QUrlQuery(uri).queryItemValue("q", QUrl::FullyDecoded),
             QStringLiteral("دیه & قصاص=?"));
    // An empty map keeps the path's query.
    QCOMPARE(_api.buildUri("/x?keep=1").query(), QStringLiteral("keep=1"));
}

// Plain http is accepted only for the loopback host, in its IPv4, IPv6 and named forms; elsewhere
// the base must be https.
void TestApiServiceBase::refusesUnsafeBaseUrls_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("https") << "https://api.example.ir" << true;
    QTest::newRow("http loopback v4") << "http://127.0.0.1:8080" << true;
    QTest::newRow("http loopback 127/8") << "http://127.5.6.7" << true;
    QTest::newRow("http localhost") << "http://LocalHost:9000/api" << true;
    QTest::newRow("http loopback v6") << "http://[::1]:8080" << true;
    QTest::newRow("http remote") << "http://api.example.ir" << false;
    // An address in a private network is still another machine, so http is refused there too.
    QTest::newRow("http private address") << "http://192.168.1.10" << false;
    // This host only begins like a loopback address. A test on the prefix of the text would let it
    // through, so the host has to be judged as a whole.
    QTest::newRow("http lookalike") << "http://127.0.0.1.example.ir" << false;
    QTest::newRow("other scheme") << "ftp://api.example.ir" << false;
    QTest::newRow("not loaded") << "" << false;
}

void TestApiServiceBase::refusesUnsafeBaseUrls() {
    QFETCH(QString, base);
    QFETCH(bool, accepted);
    RemoteAppConfig::instance().baseUrl = base;
    try {
        _api.buildUri("/user/profile");
        // Reached only when no error was raised, so it fails for a row that should have been
        // refused. The handler below covers the opposite mistake.
        QVERIFY(accepted);
    } catch (const StateError &error) {
        QVERIFY2(!accepted, qPrintable(error.message()));
        QVERIFY(error.message().contains("https"));
    }
}

void TestApiServiceBase::sendsTheExactRequests() {
    _stores->secrets();
    // The token is stored with a space at each end, while the header expected below has none.
    awaitTask(UserStorageService().saveUser(storedUser(" abc.def.ghi ")));
    // The replies are numbered 0 to 4, so the text "0" shows that the first call received the
    // first reply.
    for (int i = 0; i < 5; ++i)
        _server->enqueue(200, QByteArray::number(i));

    RawResponse get =
        awaitTask(_api.getResponse("/case/list", {.queryParameters = {{"page", "2"}}}));
    QCOMPARE(get.status, 200);
    QCOMPARE(get.text, QStringLiteral("0"));
    awaitTask(_api.postResponse("/case/create-v2", {.body = QStringLiteral(R"({"title":"ملک"})"),
                                                    .queryParameters = {{"draft", "true"}}}));
    awaitTask(_api.postResponse("/auth/send-otp", {.includeAuth = false}));
    awaitTask(_api.putResponse("/case/7", QStringLiteral(R"({"a":1})")));
    awaitTask(_api.deleteResponse("/caseentry/9"));

    const QList<RecordedRequest> &requests = _server->requests();
    QCOMPARE(requests.size(), 5);
    // Each row describes one request as the server should have seen it, in the order of the calls
    // above.
    struct Expected {
        QByteArray method;
        QString path;
        QString query;
        QByteArray body;
        bool auth;
    };
    const QList<Expected> expected = {
        {"GET", "/api/case/list", "page=2", "", true},
        {"POST", "/api/case/create-v2", "draft=true", QStringLiteral(R"({"title":"ملک"})").toUtf8(),
         true},
        {"POST", "/api/auth/send-otp", "", "", false},
        {"PUT", "/api/case/7", "", R"({"a":1})", true},
        {"DELETE", "/api/caseentry/9", "", "", true},
    };
    for (int i = 0; i < expected.size(); ++i) {
        const RecordedRequest &request = requests[i];
        QCOMPARE(request.method, expected[i].method);
        QCOMPARE(request.path, expected[i].path);
        QCOMPARE(request.rawQuery, expected[i].query);
        QCOMPARE(request.body, expected[i].body);
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        // The JSON content type is sent with each of the requests, including the GET and the
        // DELETE, which have no body.
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("Authorization"),
                 expected[i].auth ? QByteArray("Bearer abc.def.ghi") : QByteArray());
        // No cookie may be sent; a request identifies its user through the Authorization header
        // alone.
        QVERIFY(!request.hasHeader("Cookie"));
    }
}

void TestApiServiceBase::authorizationHeader_data() {
    QTest::addColumn<QString>("stored"); // "-" for nobody stored
    QTest::addColumn<bool>("includeAuth");
    QTest::addColumn<QString>("accessToken"); // "-" for none
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("stored token") << "t1" << true << "-" << QByteArray("Bearer t1");
    QTest::newRow("blank stored token") << "   " << true << "-" << QByteArray();
    QTest::newRow("nobody stored") << "-" << true << "-" << QByteArray();
    // A token given to the call replaces the stored one, and it is trimmed in the same way.
    QTest::newRow("explicit token wins") << "t1" << true << " t2 " << QByteArray("Bearer t2");
    // A blank token given to the call does not fall back to the stored one: the request goes out
    // without a header.
    QTest::newRow("blank explicit token") << "t1" << true << " " << QByteArray();
    // Leaving out authentication also overrules a token passed with the call.
    QTest::newRow("without auth") << "t1" << false << "t2" << QByteArray();
}

void TestApiServiceBase::authorizationHeader() {
    QFETCH(QString, stored);
    QFETCH(bool, includeAuth);
    QFETCH(QString, accessToken);
    QFETCH(QByteArray, header);
    if (stored != "-")
        awaitTask(UserStorageService().saveUser(storedUser(stored)));
    const std::optional<QString> token =
        accessToken == "-" ? std::nullopt : std::optional(accessToken);

    // The headers are checked twice: here as the list that is built, whose order matters to the
    // comparison, and below as the server received them.
    const HttpHeaders headers = awaitTask(_api.buildHeaders(includeAuth, token));
    HttpHeaders expected = {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
    if (!header.isEmpty())
        expected.append({"Authorization", header});
    QCOMPARE(headers, expected);

    _server->enqueue(200, "{}");
    awaitTask(
        _api.getResponse("/user/profile", {.includeAuth = includeAuth, .accessToken = token}));
    QCOMPARE(_server->lastRequest().header("Authorization"), header);
    // Comparing the value is not enough, because a missing header and an empty one both read as
    // empty. This tells them apart.
    QCOMPARE(_server->lastRequest().hasHeader("Authorization"), !header.isEmpty());
}

void TestApiServiceBase::unauthorizedEndsTheSession() {
    awaitTask(UserStorageService().saveUser(storedUser("expired")));
    QSignalSpy expired(&AuthSessionService::instance(), &AuthSessionService::sessionExpiredChanged);
    bool userGoneWhenSignalled = false;
    // The slot looks for the user at the moment of the signal. A listener that goes to the login
    // page must already find nobody stored, so the removal has to come before the signal.
    auto connection = connect(
        &AuthSessionService::instance(), &AuthSessionService::sessionExpiredChanged, this,
        [&] { userGoneWhenSignalled = !awaitTask(UserStorageService().getUser()).has_value(); });
    _server->enqueue(401, R"({"message": "نشست منقضی شده است"})");

    const RawResponse answer = awaitTask(_api.getResponse("/user/profile"));
    // The slot writes to a local variable by reference, so the connection must not outlive this
    // function.
    disconnect(connection);
    QCOMPARE(answer.status, 401); // still handed to the service
    QVERIFY(!awaitTask(UserStorageService().getUser()));
    QCOMPARE(expired.count(), 1);
    QVERIFY(AuthSessionService::instance().sessionExpired());
    QVERIFY(userGoneWhenSignalled);
    // Ending the session does not hide the answer: reading it raises the server's own message, not
    // the default one.
    try {
        ApiServiceBase::readApiData(
            answer, [](const Json &) { return 0; }, "پیش‌فرض");
        QFAIL("no error raised");
    } catch (const StateError &error) {
        QCOMPARE(error.message(), QStringLiteral("نشست منقضی شده است"));
    }

    // A second 401 (another request in flight) is harmless.
    _server->enqueue(401, "");
    QCOMPARE(awaitTask(_api.deleteResponse("/file/3")).status, 401);
    QVERIFY(AuthSessionService::instance().sessionExpired());
}

// A 401 to a request sent without a token says nothing about the stored one, for example after a
// wrong one-time code. The user and the session must both stay as they were.
void TestApiServiceBase::unauthorizedWithoutAuthKeepsTheUser() {
    awaitTask(UserStorageService().saveUser(storedUser("valid")));
    _server->enqueue(401, "{}");
    _server->enqueue(401, "{}");
    QCOMPARE(awaitTask(_api.postResponse("/auth/verify-otp", {.includeAuth = false})).status, 401);
    QCOMPARE(awaitTask(_api.getResponse("/Faq/list", {.includeAuth = false})).status, 401);
    QVERIFY(awaitTask(UserStorageService().getUser()).has_value());
    QVERIFY(!AuthSessionService::instance().sessionExpired());
}

void TestApiServiceBase::readApiData_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("result"); // the text form the parser received, or "!" + error

    // Absent data is no error in itself: the parser runs and receives null.
    QTest::newRow("success without data") << 200 << QByteArray(R"({"isSuccess": true})") << "null";
    QTest::newRow("data without isSuccess") << 200 << QByteArray(R"({"data": 5})") << "5";
    // Only the boolean false marks a failure. The text "false" is not a boolean, so the data is
    // read as usual.
    QTest::newRow("isSuccess not boolean counts as success")
        << 201 << QByteArray(R"({"isSuccess": "false", "data": [1]})") << "[1]";
    QTest::newRow("isSuccess false with message")
        << 200 << QByteArray(R"({"isSuccess": false, "message": " پرونده پیدا نشد "})")
        << "!پرونده پیدا نشد";
    // The data is ignored once isSuccess is false, so the default message is raised although a
    // value is there.
    QTest::newRow("isSuccess false without message")
        << 200 << QByteArray(R"({"isSuccess": false, "data": 1})") << "!پیش‌فرض";
    QTest::newRow("500 with blank message")
        << 500 << QByteArray(R"({"message": "   "})") << "!پیش‌فرض";
    QTest::newRow("500 with message")
        << 500 << QByteArray(R"({"message": "خطای سرور"})") << "!خطای سرور";
    QTest::newRow("404 empty body") << 404 << QByteArray() << "!پیش‌فرض";
    QTest::newRow("200 empty body") << 200 << QByteArray() << "!پیش‌فرض";
    // The body is valid JSON but no envelope, so it gives the default state error and not a format
    // error.
    QTest::newRow("200 array root") << 200 << QByteArray("[1, 2]") << "!پیش‌فرض";
}

void TestApiServiceBase::readApiData() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, result);
    try {
        const QString parsed = ApiServiceBase::readApiData(
            response(status, body), [](const Json &data) { return JsonRead::textOf(data); },
            QStringLiteral("پیش‌فرض"));
        // A row that expects an error has a result beginning with "!", so it fails here if the
        // parser returns a value instead.
        QCOMPARE(parsed, result);
    } catch (const StateError &error) {
        QCOMPARE(u'!' + error.message(), result);
        QCOMPARE(error.toString(), "Bad state: " + error.message());
    }
    // Without a default of its own, the call's default is the generic one.
    if (status == 200 && body.isEmpty()) {
        // Runs only for the row with status 200 and an empty body, where no server message can
        // hide the default.
        try {
            ApiServiceBase::readApiData(response(status, body), [](const Json &) { return 0; });
            QFAIL("no error raised");
        } catch (const StateError &error) {
            QCOMPARE(error.message(), QStringLiteral("پاسخ معتبر نیست"));
        }
    }
}

void TestApiServiceBase::readApiDataFormatErrors() {
    // The parser insists on a text value, so a number under "name" raises the format error checked
    // below.
    const auto toText = [](const Json &data) {
        return JsonRead::text(data, "name");
    };
    // A body that is not JSON fails as a format error whatever the status.
    for (int status : {200, 500})
        QVERIFY_THROWS_EXCEPTION(FormatError, ApiServiceBase::readApiData(
                                                  response(status, "<html>oops</html>"), toText));
    // A value of the wrong kind in the payload fails in the parser.
    QVERIFY_THROWS_EXCEPTION(FormatError, ApiServiceBase::readApiData(
                                              response(200, R"({"data": {"name": 5}})"), toText));
    QCOMPARE(ApiServiceBase::readApiData(response(200, R"({"data": {"name": "x"}})"), toText),
             QStringLiteral("x"));
    // An empty body and a root that is no object both give an empty result, while broken JSON
    // throws. A caller can therefore tell "no envelope" from "unreadable".
    QVERIFY(!ApiServiceBase::decodeMap(response(200, "")));
    QVERIFY(!ApiServiceBase::decodeMap(response(200, "\"text\"")));
    QVERIFY_THROWS_EXCEPTION(FormatError, ApiServiceBase::decodeMap(response(200, "{")));
}

// Each body appears twice, once as it is and once padded past the threshold, which gives sixteen
// rows for the eight bodies.
void TestApiServiceBase::readApiDataAsyncReadsTheSame_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("large");
    QTest::addColumn<QString>("kind"); // what the reading gives: a value, a state or format error

    // Three hundred arrays inside one another are well-formed JSON, so a format error here can
    // only come from a limit on the depth.
    const QByteArray deep = QByteArray(300, '[') + QByteArray(300, ']');
    struct Row {
        const char *name;
        int status;
        QByteArray body;
        const char *kind;
    };
    const QList<Row> rows = {
        {"data", 200, R"({"isSuccess": true, "data": [1, "دو"]})", "value"},
        {"record", 200, R"({"data": {"name": "پرونده"}})", "value"},
        {"isSuccess false", 200, R"({"isSuccess": false, "message": "پیدا نشد"})", "state"},
        {"500 with message", 500, R"({"message": "خطای سرور"})", "state"},
        {"array root", 200, "[1, 2]", "state"},
        {"not JSON", 200, "<html>oops</html>", "format"},
        {"wrong kind in the record", 200, R"({"data": {"name": 5}})", "format"},
        {"nested too deep", 200, R"({"data": )" + deep + "}", "format"},
    };
    // Trailing white space makes any body large without changing what it says.
    for (const Row &row : rows)
        for (const bool large : {false, true})
            QTest::addRow("%s, %s", row.name, large ? "large" : "small")
                << row.status
                << (large ? row.body + QByteArray(OffThread::threshold + 1024, ' ') : row.body)
                << large << QString::fromLatin1(row.kind);
}

// A large answer is decoded and read on a pool thread with exactly the rules, results and
// errors (of the same type and text) of the reading at once; a small one is read at once.
void TestApiServiceBase::readApiDataAsyncReadsTheSame() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, large);
    QFETCH(QString, kind);
    // Atomic because the reader may store its thread from the pool while this variable belongs to
    // the test's thread. It stays null when the reader never runs.
    std::atomic<QThread *> readOn{nullptr};
    // Takes the name of a record and the text form of any other value, so one reader serves all
    // the rows.
    const auto reader = [&readOn](const Json &data) {
        readOn = QThread::currentThread();
        return data.is_object() ? JsonRead::text(data, "name") : JsonRead::textOf(data);
    };
    // Reduces a reading to its kind and its text, so that errors from the two ways of reading can
    // be compared like values.
    const auto outcome = [](const auto &read) -> std::pair<QString, QString> {
        try {
            return {QStringLiteral("value"), read()};
        } catch (const StateError &error) {
            return {QStringLiteral("state"), error.message()};
        } catch (const FormatError &error) {
            return {QStringLiteral("format"), errorText(error)};
        }
    };
    const auto atOnce = outcome([&] {
        return ApiServiceBase::readApiData(response(status, body), reader,
                                           QStringLiteral("پیش‌فرض"));
    });
    // The reading at once has already stored this thread, so the mark is cleared before the second
    // reading.
    readOn = nullptr;
    const auto awaited = outcome([&] {
        return awaitTask(ApiServiceBase::readApiDataAsync(response(status, body), reader,
                                                          QStringLiteral("پیش‌فرض")));
    });
    // The kind is checked against the row as well, since two readings that went wrong in the same
    // way would still be equal.
    QCOMPARE(awaited.first, kind);
    QCOMPARE(awaited, atOnce);
    // The reader ran where it should, when it ran at all (errors of the envelope come first).
    if (readOn)
        QCOMPARE(readOn != QThread::currentThread(), large);
    // Without this, a reader that never ran would skip the thread check above without being
    // noticed.
    if (kind == QLatin1String("value"))
        QVERIFY(readOn);
}

void TestApiServiceBase::serverErrorMessage() {
    QCOMPARE(ApiServiceBase::getServerErrorMessage(response(400, R"({"message": " بد "})")),
             QStringLiteral("بد"));
    // An empty message counts as none, and the general text takes its place. The next check shows
    // that a default given by the caller comes before that text.
    QCOMPARE(ApiServiceBase::getServerErrorMessage(response(400, R"({"message": ""})")),
             QStringLiteral("خطا در ارتباط با سرور"));
    QCOMPARE(ApiServiceBase::getServerErrorMessage(response(400, ""), "جایگزین"),
             QStringLiteral("جایگزین"));
    // A proxy may answer with plain text. Such a body raises a format error here and does not fall
    // back to the default message.
    QVERIFY_THROWS_EXCEPTION(FormatError,
                             ApiServiceBase::getServerErrorMessage(response(502, "Bad Gateway")));
}

void TestApiServiceBase::deadlineCoversTheWholeBody() {
    ApiServiceBase::setDeadlineOverrideForTesting(std::chrono::milliseconds(500));
    // Headers at once, then one byte every 100 ms: about 3 s for the whole body.
    _server->enqueue({200, R"({"isSuccess": true, "data": "slow"})", {}, 0, 100});
    QElapsedTimer clock;
    clock.start();
    // The gaps between the bytes are far shorter than the 500 ms limit, so a timer that restarted
    // with each byte would never fire. Only a limit on the whole exchange ends this call.
    QVERIFY_THROWS_EXCEPTION(TimeoutError, awaitTask(_api.getResponse("/slow")));
    // The lower bound shows that the call was not cut off at once, and leaves 50 ms for timer
    // slack. The upper one lies well before the end of the slow body.
    QVERIFY2(clock.elapsed() >= 450 && clock.elapsed() < 2000,
             qPrintable(QString::number(clock.elapsed())));

    // A slow start is cut at the deadline too, and a request without a deadline waits.
    _server->enqueue({200, "{}", {}, 1500});
    // The override replaces even the 20 seconds asked for: the reply starts after 1500 ms, and the
    // call must fail before 1400 ms.
    clock.restart();
    QVERIFY_THROWS_EXCEPTION(TimeoutError,
                             awaitTask(_api.postResponse("/late", {.timeoutSeconds = 20})));
    QVERIFY(clock.elapsed() < 1400);
    // The reply comes after 700 ms, later than the 500 ms override, and is still accepted. The
    // override shortens an existing deadline but does not add one where the call has none.
    _server->enqueue({200, "{}", {}, 700});
    QCOMPARE(awaitTask(_api.postResponse("/upload", {.timeoutSeconds = std::nullopt})).status, 200);
}

// The status 401 is not in the list, because it also ends the session and has its own tests above.
void TestApiServiceBase::errorStatusesAreAnswers_data() {
    QTest::addColumn<int>("status");
    // Qt files these under its proxy, protocol and content error kinds; each is still an
    // answer whose envelope the service reads.
    for (int status : {400, 403, 404, 405, 407, 409, 413, 422, 429, 500, 502, 503})
        QTest::addRow("%d", status) << status;
}

void TestApiServiceBase::errorStatusesAreAnswers() {
    QFETCH(int, status);
    _server->enqueue(status, R"({"isSuccess": false, "message": "پیام سرور"})");
    // No exception is expected: an HTTP error status comes back as an ordinary answer, and a
    // network error is kept for failures that give no answer.
    const RawResponse answer = awaitTask(_api.postResponse("/auth/verify-otp"));
    QCOMPARE(answer.status, status);
    QCOMPARE(ApiServiceBase::getServerErrorMessage(answer), QStringLiteral("پیام سرور"));
}

void TestApiServiceBase::connectionFailureIsANetworkError() {
    // The port is read while the server still exists, then reused for an address where the
    // connection is refused.
    const quint16 port = _server->port();
    delete _server; // nothing listens on the port any more
    // cleanup() deletes this pointer too, and deleting a null pointer does nothing.
    _server = nullptr;
    RemoteAppConfig::instance().baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
    try {
        awaitTask(_api.getResponse("/user/profile"));
        QFAIL("no error raised");
    } catch (const NetworkError &error) {
        QVERIFY2(error.toString().startsWith("NetworkException"), qPrintable(error.toString()));
    }
}

void TestApiServiceBase::redirectsStayWithinTheScheme() {
    _server->on("/api/moved", [](const RecordedRequest &) {
        return ScriptedResponse{302, "", {{"Location", "/api/here"}}};
    });
    _server->on("/api/here", [](const RecordedRequest &) { return ScriptedResponse{200, "ok"}; });
    // The host and port stay the same and only the scheme changes, so a refusal cannot be due to a
    // different address.
    const QByteArray secure = "https://127.0.0.1:" + QByteArray::number(_server->port()) + "/x";
    _server->on("/api/insecure", [secure](const RecordedRequest &) {
        return ScriptedResponse{301, "", {{"Location", secure}}};
    });

    const RawResponse followed = awaitTask(_api.getResponse("/moved"));
    QCOMPARE(followed.status, 200);
    QCOMPARE(followed.text, QStringLiteral("ok"));
    QCOMPARE(_server->lastRequest().path, QStringLiteral("/api/here"));

    try {
        awaitTask(_api.getResponse("/insecure"));
        QFAIL("a redirect to another scheme was followed");
    } catch (const NetworkError &error) {
        // Refused before the https address is contacted, not a failed TLS handshake there.
        QVERIFY2(error.toString().contains("redirect to another scheme refused"),
                 qPrintable(error.toString()));
    }
    // The other scheme was never contacted: every request that reached the server is one of
    // the three plain ones (the network stack may resend an idempotent GET on a fresh
    // connection, so the count alone says nothing).
    const QStringList allowed{"/api/moved", "/api/here", "/api/insecure"};
    for (const RecordedRequest &request : _server->requests())
        QVERIFY2(request.method == "GET" && allowed.contains(request.path),
                 qPrintable(request.method + u' ' + request.path));
    // The redirect itself is the last thing the server saw, so no request followed it.
    QCOMPARE(_server->requests().last().path, QStringLiteral("/api/insecure"));
}

void TestApiServiceBase::logLinesMaskTokens() {
    awaitTask(UserStorageService().saveUser(storedUser("header.payload.signature")));
    const QByteArray body = R"({"isSuccess": true, "data": {"token": "eyJ.secret.sig", )"
                            R"("user": {"firstName": "علی"}}})";
    _server->enqueue(200, body);
    // Capturing starts just before the call, so the lines come from the requests and not from the
    // preparation above.
    LogCapture capture;
    awaitTask(_api.postResponse(
        "/auth/verify-otp", {.body = QStringLiteral(R"({"code":"1234"})"), .includeAuth = false}));
    const QString uri = _server->baseUrl() + "/api/auth/verify-otp";
    // Held as a reference because the line of the /long request, looked for further down, is added
    // after this point.
    const QStringList &lines = LogCapture::lines();
    QVERIFY2(
        lines.contains("API POST -> " + uri + " (auth=false, base=" + _server->baseUrl() + "/api)"),
        qPrintable(lines.join('\n')));
    // The value of the token is replaced by asterisks while the rest of the body keeps its exact
    // text, spacing included.
    const QString answerLine = "API POST <- 200 " + uri +
                               R"( body={"isSuccess": true, "data": {"token": "********", )"
                               R"("user": {"firstName": "علی"}}})";
    QVERIFY2(lines.contains(answerLine), qPrintable(lines.join('\n')));
    // Finding the masked line is not enough, as another line could still show the token. Every
    // captured line is searched for both secrets.
    for (const QString &line : lines) {
        QVERIFY(!line.contains("eyJ.secret.sig"));
        QVERIFY(!line.contains("header.payload.signature"));
    }

    // Long bodies are cut to their first 400 characters.
    _server->enqueue(200, "{\"data\": \"" + QByteArray(1000, 'x') + "\"}");
    awaitTask(_api.getResponse("/long"));
    const QString prefix = "API GET <- 200 " + _server->baseUrl() + "/api/long body=";
    auto line = std::find_if(lines.begin(), lines.end(),
                             [&](const QString &text) { return text.startsWith(prefix); });
    QVERIFY(line != lines.end());
    // The whole body has 1012 characters: 10 before the x's, 1000 of them and 2 after. What
    // remains of the line after the prefix must be exactly 400.
    QCOMPARE(line->size() - prefix.size(), 400);
}

void TestApiServiceBase::apiResultFromJson() {
    // Null becomes -1, a value that would show up in the result if the parser were run on absent
    // data.
    const auto number = [](const Json &data) {
        return int(data.is_null() ? -1 : data.get<int>());
    };
    auto success =
        ApiResult<int>::fromJson(Json::parse(R"({"isSuccess": true, "data": 4})"), number);
    QVERIFY(success.isSuccess);
    QCOMPARE(success.data, std::optional(4));
    QVERIFY(!success.message);

    auto failure = ApiResult<int>::fromJson(
        Json::parse(R"({"isSuccess": false, "message": "کد نادرست است", "errorCode": null})"),
        number);
    QVERIFY(!failure.isSuccess);
    // The data is empty and not -1, so a failure without data does not go through the parser. The
    // null errorCode in the same body is accepted as absent.
    QVERIFY(!failure.data);
    QCOMPARE(failure.message, std::optional<QString>("کد نادرست است"));
    // An errorCode without a message gets the default text, so the user has something to read.
    QCOMPARE(ApiResult<int>::fromJson(Json::parse(R"({"errorCode": "E1"})"), number).message,
             std::optional<QString>("خطایی رخ داده است"));
    // Both errorCode and message must be text when they are present; a number in either is a
    // format error and is not converted.
    QVERIFY_THROWS_EXCEPTION(FormatError,
                             ApiResult<int>::fromJson(Json::parse(R"({"errorCode": 3})"), number));
    QVERIFY_THROWS_EXCEPTION(FormatError,
                             ApiResult<int>::fromJson(Json::parse(R"({"message": 3})"), number));
}

QTEST_GUILESS_MAIN(TestApiServiceBase)
#include "tst_api_service_base.moc"
