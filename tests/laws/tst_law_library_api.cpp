/*
 * Checks the law library service against a local scripted HTTP server, with no window involved.
 * For each test a fresh server and temporary stores are set up, the base address is pointed at
 * that server and a user with a token is saved. A test then queues an answer, awaits one service
 * call, and compares both the recorded request and the parsed result. The failure table runs
 * through the same setup, but folds the result of each call into a short text so that different
 * errors fit one column.
 */
#include "features/remote/remote_app_config.h"
#include "services/api/law_library_api_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"

#include <QtTest>
#include <memory>

using namespace kelvora;

namespace {

// Plain concatenation, so `data` must already be valid JSON: "null" gives
// {"isSuccess":true,"data":null}.
QByteArray envelope(const QByteArray &data) {
    return R"({"isSuccess":true,"data":)" + data + "}";
}

// "ok", "format", or "state:" followed by the message.
template <typename T> QString outcomeOf(QCoro::Task<T> task) {
    try {
        // The result itself is dropped, since only the way the call ends matters here. An
        // exception of another type is not caught and leaves this function.
        awaitTask(std::move(task));
    } catch (const StateError &error) {
        return QStringLiteral("state:") + error.message();
    } catch (const FormatError &) {
        return QStringLiteral("format");
    }
    return QStringLiteral("ok");
}

} // namespace

// The library service: the exact requests, and which answers become records or errors.
class TestLawLibraryApi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void lawsAndArticles();
    void articleDetail();
    void textSearchRequest();
    void failures_data();
    void failures();

private:
    ScriptableServer *_server = nullptr;
    std::unique_ptr<TempStores> _stores;
    LawLibraryApiService _service;
};

void TestLawLibraryApi::init() {
    // The stores come first because the user is saved at the end of this method. The server must
    // be started before its base address is read.
    _stores = std::make_unique<TempStores>();
    _server = new ScriptableServer(this);
    QVERIFY(_server->start());
    // With "/api" in the base address, the expected targets below begin with it too, which shows
    // that the service keeps the path part of the address.
    RemoteAppConfig::instance().baseUrl = _server->baseUrl() + "/api";
    AuthSessionService::instance().reset();
    UserInfoModel user;
    // This token is what the "Bearer tok" header check relies on.
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));
}

void TestLawLibraryApi::cleanup() {
    // Deleted here because the parent, the test object, lives on until the last test; otherwise
    // servers would pile up and share no clean start.
    delete _server;
    _server = nullptr;
    _stores.reset();
}

void TestLawLibraryApi::lawsAndArticles() {
    // The second law has no approvalDate, and the list must still be accepted.
    _server->enqueue(200, envelope(R"([{"id":2,"title":"قانون مدنی","approvalDate":"1307"},
                                       {"id":1,"title":"قانون تجارت"}])"));
    const QList<LibraryLaw> laws = awaitTask(_service.laws());
    QCOMPARE(_server->lastRequest().method, QByteArray("GET"));
    QCOMPARE(_server->lastRequest().target, QByteArray("/api/LawLibrary/laws"));
    QCOMPARE(_server->lastRequest().header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(laws.size(), 2);
    QCOMPARE(laws[0].id, 2); // server order kept
    QCOMPARE(laws[1].title, QStringLiteral("قانون تجارت"));

    _server->enqueue(200, envelope(R"([{"id":5,"lawId":42,"number":"1"}])"));
    // The argument must end up in the middle of the path: 42 gives laws/42/articles.
    const QList<LibraryArticle> articles = awaitTask(_service.articles(42));
    QCOMPARE(_server->lastRequest().target, QByteArray("/api/LawLibrary/laws/42/articles"));
    QCOMPARE(articles.size(), 1);
    QCOMPARE(articles[0].number, QStringLiteral("1"));
}

void TestLawLibraryApi::articleDetail() {
    _server->enqueue(200, envelope(R"({"law":{"id":1,"title":"ق"},"article":{"id":9,
                                       "content":"متن"},"nextId":10})"));
    const LibraryArticleDetail detail = awaitTask(_service.article(9));
    QCOMPARE(_server->lastRequest().target, QByteArray("/api/LawLibrary/articles/9"));
    QCOMPARE(detail.article.content, QStringLiteral("متن"));
    QCOMPARE(detail.nextId, std::optional<qint64>(10));
}

void TestLawLibraryApi::textSearchRequest() {
    _server->enqueue(200, envelope(R"({"page":1,"totalCount":0,"items":[]})"));
    // Called without a page, so the checks below also fix the defaults that are sent: page 1 and
    // page size 5.
    awaitTask(_service.textSearch(QStringLiteral("حق & شفعه")));
    RecordedRequest request = _server->lastRequest();
    QCOMPARE(request.path, QStringLiteral("/api/LawLibrary/text-search"));
    // An unescaped "&" would end the value after the first word, so getting the whole text back
    // proves it was percent-encoded.
    QCOMPARE(request.queryValue("query"), QStringLiteral("حق & شفعه"));
    QCOMPARE(request.queryValue("page"), QStringLiteral("1"));
    QCOMPARE(request.queryValue("pageSize"), QStringLiteral("5"));
    // Looks at the undecoded query, because a raw space would not show in the decoded value.
    QVERIFY(!request.rawQuery.contains(u' '));

    _server->enqueue(200, envelope(R"({"page":3,"totalCount":12,"items":[]})"));
    const LibraryTextSearchResult result = awaitTask(_service.textSearch(QStringLiteral("x"), 3));
    QCOMPARE(_server->lastRequest().queryValue("page"), QStringLiteral("3"));
    QCOMPARE(result.page, 3);
    QCOMPARE(result.totalCount, 12);
}

void TestLawLibraryApi::failures_data() {
    QTest::addColumn<int>("operation"); // 0 laws, 1 articles, 2 article, 3 text search
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("outcome");
    // The server's message wins over the service's own text, even with status 500, and loses its
    // outer blanks on the way.
    QTest::newRow("laws refused with message")
        << 0 << 500 << QByteArray(R"({"isSuccess":false,"message":" خطای سرور "})")
        << QStringLiteral("state:خطای سرور");
    // Status 200 does not make it a success: isSuccess decides. A message of blanks counts as
    // none, so the operation's own text appears.
    QTest::newRow("laws refused without message")
        << 0 << 200 << QByteArray(R"({"isSuccess":false,"message":"  "})")
        << QStringLiteral("state:دریافت فهرست قوانین انجام نشد");
    QTest::newRow("laws data not a list")
        << 0 << 200 << envelope(R"({"id":1})") << QStringLiteral("format");
    // Null is not taken as an empty list; a successful answer without a list is a format error.
    QTest::newRow("laws data null") << 0 << 200 << envelope("null") << QStringLiteral("format");
    // A body that is no envelope at all counts as a refusal, not as a format error, which is kept
    // for bad data inside a successful envelope.
    QTest::newRow("articles body not an object")
        << 1 << 200 << QByteArray("[]") << QStringLiteral("state:دریافت فهرست مواد انجام نشد");
    QTest::newRow("article not found")
        << 2 << 404 << QByteArray() << QStringLiteral("state:دریافت متن ماده انجام نشد");
    QTest::newRow("article without law")
        << 2 << 200 << envelope(R"({"article":{"id":1}})") << QStringLiteral("format");
    QTest::newRow("text search refused")
        << 3 << 503 << QByteArray(R"({"isSuccess":false})")
        << QStringLiteral("state:جست‌وجو در متن مواد انجام نشد");
}

void TestLawLibraryApi::failures() {
    QFETCH(int, operation);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    // One answer for the single call that each row makes.
    _server->enqueue(status, body);
    QString seen;
    switch (operation) {
    case 0:
        seen = outcomeOf(_service.laws());
        break;
    case 1:
        seen = outcomeOf(_service.articles(1));
        break;
    case 2:
        seen = outcomeOf(_service.article(1));
        break;
    // Takes operation 3, the text search.
    default:
        seen = outcomeOf(_service.textSearch(QStringLiteral("abc")));
    }
    QCOMPARE(seen, outcome);
}

// The guiless main creates a QCoreApplication, which is enough for a test without widgets.
QTEST_GUILESS_MAIN(TestLawLibraryApi)
#include "tst_law_library_api.moc"
