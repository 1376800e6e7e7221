/*
 * Runs the legal services and the AI answer service against a local scripted HTTP server and
 * checks both the request that goes out and how the reply is read. Each test gets fresh stores, a
 * new server and a stored user whose token is "tok", so the Authorization header is known in
 * advance. Replies are queued before the call that uses them, and the recorded request is
 * inspected afterwards. Failures pass through outcomeOf(), which turns the exception into a short
 * string that a data row can hold.
 */
#include "features/remote/remote_app_config.h"
#include "services/api/ai_answer_api_service.h"
#include "services/api/legal_api_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"

#include <QElapsedTimer>
#include <QtTest>
#include <functional>
#include <memory>

using namespace kelvora;

namespace {

// The data must already be JSON text, since it is pasted in unchecked: envelope("[1]") gives
// {"isSuccess":true,"data":[1]}. That also lets a row put a value of the wrong kind in the
// payload.
QByteArray envelope(const QByteArray &data) {
    return R"({"isSuccess":true,"data":)" + data + "}";
}

// "state:" + message, "format", "timeout" or "ok".
QString outcomeOf(const std::function<void()> &call) {
    // Only these three error types become an outcome. Another exception type leaves this function,
    // so it cannot pass for an expected failure.
    try {
        call();
        return QStringLiteral("ok");
    } catch (const StateError &error) {
        return QStringLiteral("state:") + error.message();
    } catch (const FormatError &) {
        return QStringLiteral("format");
    } catch (const TimeoutError &) {
        return QStringLiteral("timeout");
    }
}

} // namespace

// Qt Test runs init() and cleanup() around each test function, and around each row of a
// data-driven one. A slot ending in _data fills the rows for the slot of the same name without
// that ending.
class TestLegalApiService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void questionRequest();
    void briefRequest();
    void refusals_data();
    void refusals();
    void aiDeadlineGivesTimeout();
    void getAiAnswer();
    void getAiAnswerFailures_data();
    void getAiAnswerFailures();

private:
    ScriptableServer *_server = nullptr;
    std::unique_ptr<TempStores> _stores;
};

void TestLegalApiService::init() {
    _stores = std::make_unique<TempStores>();
    _server = new ScriptableServer(this);
    QVERIFY(_server->start());
    // The services take their addresses from this base, so a test reaches its own server, and the
    // recorded paths begin with /api.
    RemoteAppConfig::instance().baseUrl = _server->baseUrl() + "/api";
    // The session service is a single shared instance, so state left by an earlier test is cleared
    // before the new user is saved.
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));
}

void TestLegalApiService::cleanup() {
    delete _server;
    _server = nullptr;
    _stores.reset();
}

void TestLegalApiService::questionRequest() {
    // The reply names neither the case nor the question. The caseId and question checked at the
    // end must therefore come from the arguments of the call.
    _server->enqueue(200, envelope(R"({"answerId":31,"answer":"<p>پاسخ</p>"})"));
    // The characters &, = and ? inside the question would split the query if they were sent as
    // they are.
    const QString question = QStringLiteral("آیا چک برگشتی a&b=c? قابل پیگیری است");
    const auto result = awaitTask(LegalApiService().createQuestionAndAnswerForCase(7, question));

    const RecordedRequest request = _server->lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QStringLiteral("/api/Legal/CreateQuestionAndAnswerForCase"));
    // The raw query is compared, so the encoding itself is fixed: the & of the question must
    // travel as %26 and its = as %3D. The decoded value is then checked to give back the same
    // text.
    QCOMPARE(request.rawQuery, QStringLiteral("caseId=7&question=") +
                                   QString::fromLatin1(QUrl::toPercentEncoding(question)));
    QCOMPARE(request.queryValue("question"), question);
    // The question travels in the query alone. The POST has an empty body and still announces a
    // length of 0.
    QCOMPARE(request.body, QByteArray());
    QCOMPARE(request.header("Content-Length"), QByteArray("0"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));

    QCOMPARE(result.answerId, 31);
    QCOMPARE(result.caseId, 7);
    QCOMPARE(result.question, question);
    QCOMPARE(result.answer, std::optional<QString>(QStringLiteral("<p>پاسخ</p>")));
}

void TestLegalApiService::briefRequest() {
    // The caseId arrives as text here, and the result must still hold the number 7.
    _server->enqueue(200, envelope(R"({"status":"needsMoreInformation","caseId":"7",
                                        "message":"کافی نیست","missingInformation":["تاریخ"]})"));
    const auto result =
        awaitTask(LegalApiService().createBriefForCase(7, QStringLiteral("لایحه \"دفاعیه\"")));

    const RecordedRequest request = _server->lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QStringLiteral("/api/Legal/CreateBriefForCase"));
    QCOMPARE(request.rawQuery, QString());
    QCOMPARE(QString::fromUtf8(request.body),
             QStringLiteral(R"({"caseId":7,"request":"لایحه \"دفاعیه\""})"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));

    QVERIFY(result.needsMoreInformation());
    QCOMPARE(result.caseId, 7);
    QCOMPARE(result.message, std::optional<QString>(QStringLiteral("کافی نیست")));
    QCOMPARE(result.missingInformation, QStringList{QStringLiteral("تاریخ")});
    // The reply has no request field, so this value is the text given to the call.
    QCOMPARE(result.request, QStringLiteral("لایحه \"دفاعیه\""));
}

void TestLegalApiService::refusals_data() {
    QTest::addColumn<bool>("brief");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("outcome");

    // Both operations go through the same four replies, which gives eight rows. Only the fallback
    // message differs between them.
    for (bool brief : {false, true}) {
        const char *op = brief ? "brief: " : "question: ";
        const QString fallback =
            QStringLiteral("state:") +
            (brief ? QStringLiteral("خطا در تنظیم لایحه") : QStringLiteral("خطا در ثبت سؤال"));
        // The message has a space at each end and the expected outcome has none, so the service
        // must trim it.
        QTest::addRow("%sserver message", op)
            << brief << 200 << QByteArray(R"({"isSuccess":false,"message":" اعتبار کافی نیست "})")
            << QStringLiteral("state:اعتبار کافی نیست");
        QTest::addRow("%sempty 500", op) << brief << 500 << QByteArray() << fallback;
        // A message of white space alone counts as no message, and the operation's own fallback is
        // used.
        QTest::addRow("%sblank message", op)
            << brief << 422 << QByteArray(R"({"message":" "})") << fallback;
        // The envelope reports success, so this is no refusal by the server. Reading the absent
        // data fails instead, and that is a format error.
        QTest::addRow("%sdata missing", op)
            << brief << 200 << QByteArray(R"({"isSuccess":true})") << "format";
    }
}

void TestLegalApiService::refusals() {
    QFETCH(bool, brief);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    _server->enqueue(status, body);
    LegalApiService service;
    QCOMPARE(outcomeOf([&] {
                 if (brief)
                     awaitTask(service.createBriefForCase(1, QStringLiteral("r")));
                 else
                     awaitTask(service.createQuestionAndAnswerForCase(1, QStringLiteral("q")));
             }),
             outcome);
}

void TestLegalApiService::aiDeadlineGivesTimeout() {
    // The same request path as the real 120 seconds, with a deadline of one second.
    ScriptedResponse slow{200, envelope("{}")};
    slow.delayMs = 3000;
    // Each of the two calls below uses up one reply, so the slow one is queued twice.
    _server->enqueue(slow);
    _server->enqueue(slow);
    LegalApiService service(1);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(outcomeOf([&] {
                 awaitTask(service.createQuestionAndAnswerForCase(1, QStringLiteral("q")));
             }),
             QStringLiteral("timeout"));
    QCOMPARE(outcomeOf([&] { awaitTask(service.createBriefForCase(1, QStringLiteral("r"))); }),
             QStringLiteral("timeout"));
    // Two deadlines of one second one after the other take about 2000 ms. The lower bound leaves
    // 100 ms for timer slack, and the upper one stays under the 6000 ms that two full replies
    // would need.
    QVERIFY2(timer.elapsed() >= 1900 && timer.elapsed() < 5000,
             qPrintable(QString::number(timer.elapsed())));
    // The real deadline is checked as a constant, because waiting for it would take two minutes
    // per call.
    QCOMPARE(LegalApiService::aiTimeoutSeconds, 120);
}

void TestLegalApiService::getAiAnswer() {
    _server->enqueue(200, envelope(R"({"id":12,"question":"q","answer":"<h3>t</h3>"})"));
    const auto answer = awaitTask(AiAnswerApiService().getAiAnswer(12));
    QCOMPARE(_server->lastRequest().method, QByteArray("GET"));
    QCOMPARE(_server->lastRequest().path, QStringLiteral("/api/AiAnswer/12"));
    QCOMPARE(_server->lastRequest().header("Authorization"), QByteArray("Bearer tok"));
    QVERIFY(answer);
    QCOMPARE(answer->id, 12);
    QCOMPARE(answer->answer, QStringLiteral("<h3>t</h3>"));

    // Not written yet: nothing, and no error, whatever the body says.
    _server->enqueue(404, R"({"isSuccess":false,"message":"یافت نشد"})");
    QVERIFY(!awaitTask(AiAnswerApiService().getAiAnswer(12)));
    // With an empty body there is no envelope to read, so the 404 status has to be enough to give
    // an empty result.
    _server->enqueue(404, "");
    QVERIFY(!awaitTask(AiAnswerApiService().getAiAnswer(12)));
}

void TestLegalApiService::getAiAnswerFailures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("500 with message") << 500 << QByteArray(R"({"message":"سرور در دسترس نیست"})")
                                      << QStringLiteral("state:سرور در دسترس نیست");
    QTest::newRow("500 empty") << 500 << QByteArray() << QStringLiteral("state:خطا در دریافت پاسخ");
    // A list where the record should be is a format error, although the envelope itself is well
    // formed.
    QTest::newRow("data a list") << 200 << envelope("[1]") << "format";
    // The id must be a JSON number; the text "12" is not converted.
    QTest::newRow("id as text") << 200 << envelope(R"({"id":"12"})") << "format";
}

void TestLegalApiService::getAiAnswerFailures() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    _server->enqueue(status, body);
    QCOMPARE(outcomeOf([] { awaitTask(AiAnswerApiService().getAiAnswer(3)); }), outcome);
}

// Starts the tests with a core application and no GUI, which still provides the event loop that
// network calls need. The .moc include follows because the Q_OBJECT class is declared in this
// source file.
QTEST_GUILESS_MAIN(TestLegalApiService)
#include "tst_legal_api_service.moc"
