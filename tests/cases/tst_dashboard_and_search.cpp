/*
 * Tests the dashboard and law search services against a scripted local server, looking at both the
 * request sent and the reading of the answer. A test queues a response, calls the service, then
 * inspects the last recorded request, the returned record or the error. Failures are reduced to
 * short text, so one table can hold successes, format errors and messages meant for the user. The
 * server, the stores and the signed-in user are set up anew for each run, so no queued answer
 * carries over.
 */
#include "features/remote/remote_app_config.h"
#include "services/api/home_api_service.h"
#include "services/api/legal_search_api_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"

#include <QtTest>
#include <memory>

using namespace kelvora;

namespace {

// The data is pasted in as raw JSON, without quoting: "{}" gives {"isSuccess":true,"data":{}}.
// Text has to bring its own quotes.
QByteArray envelope(const QByteArray &data) {
    return R"({"isSuccess":true,"data":)" + data + "}";
}

// "format", "state:" + message, or "ok".
template <typename T> QString outcomeOf(QCoro::Task<T> task) {
    // The value of a successful task is dropped, since only the kind of ending matters. Exceptions
    // other than these two pass through and are not turned into an outcome.
    try {
        awaitTask(std::move(task));
    } catch (const StateError &error) {
        return QStringLiteral("state:") + error.message();
    } catch (const FormatError &) {
        return QStringLiteral("format");
    }
    return QStringLiteral("ok");
}

} // namespace

class TestDashboardAndSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init and cleanup around every row of a table as well, not just around each
    // test function.
    void init();
    void cleanup();
    void dashboardRequestAndReading();
    void dashboardFailures_data();
    void dashboardFailures();
    void searchRequestAndResult();
    void resultReading_data();
    void resultReading();
    void historyRequestAndPage();
    void historyFailures_data();
    void historyFailures();
    void historyResult();

private:
    // Owned by this object as its parent, but deleted in cleanup, so that servers do not pile up
    // until the class is destroyed.
    ScriptableServer *_server = nullptr;
    std::unique_ptr<TempStores> _stores;
    HomeApiService _home;
    LegalSearchApiService _search;
};

void TestDashboardAndSearch::init() {
    _stores = std::make_unique<TempStores>();
    _server = new ScriptableServer(this);
    QVERIFY(_server->start());
    RemoteAppConfig::instance().baseUrl = _server->baseUrl() + "/api";
    // The session is cleared before the user is saved, so the requests below carry this token,
    // seen as "Bearer tok", and nothing from an earlier run.
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));
}

void TestDashboardAndSearch::cleanup() {
    // Deleting removes the server from its parent's children, so it is not destroyed twice.
    delete _server;
    _server = nullptr;
    _stores.reset();
}

void TestDashboardAndSearch::dashboardRequestAndReading() {
    // The answer has to be queued before the call. The 17 and the "x" sit among the cases to show
    // that stray elements are passed over.
    _server->enqueue(200, envelope(R"({"totalCases":5,"totalAIAnswers":2,"lastCases":[
        {"id":3,"title":"a","status":"New","updatedAt":"2024-04-01"}, 17, "x",
        {"id":1,"title":"b","caseNumber":1402,"clientName":"not read"}]})"));
    const DashboardModel dashboard = awaitTask(_home.getDashboard());
    const RecordedRequest request = _server->lastRequest();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, QStringLiteral("/api/home/dashboard"));
    QCOMPARE(request.rawQuery, QString());
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(dashboard.totalCases, 5);
    QCOMPARE(dashboard.totalAIAnswers, 2);
    // Non-objects skipped, server order kept, read by the dashboard reader.
    QCOMPARE(dashboard.lastCases.size(), 2);
    QCOMPARE(dashboard.lastCases[0].id, 3);
    // Index 1 is the case with id 1, although it was the fourth element sent; the number 1402 is
    // kept as text.
    QCOMPARE(dashboard.lastCases[1].caseNumber, std::optional<QString>(QStringLiteral("1402")));
    QVERIFY(!dashboard.lastCases[1].clientName);

    // Missing figures read as 0 and a missing list as empty, so a bare object is a valid
    // dashboard.
    _server->enqueue(200, envelope("{}"));
    const DashboardModel empty = awaitTask(_home.getDashboard());
    QCOMPARE(empty.totalCases, 0);
    QCOMPARE(empty.totalAIAnswers, 0);
    QVERIFY(empty.lastCases.isEmpty());
}

// Two sorts of failure are told apart: a successful answer with the wrong shape gives "format",
// and a request that failed gives "state:" with the text to show.
void TestDashboardAndSearch::dashboardFailures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("outcome");
    const QString fallback = QStringLiteral("state:خطا در دریافت داشبورد");
    // An object with a bad id fails the whole dashboard, unlike the non-objects that are skipped.
    QTest::newRow("case id as text")
        << 200 << envelope(R"({"lastCases":[{"id":"3"}]})") << "format";
    QTest::newRow("totalCases as text") << 200 << envelope(R"({"totalCases":"5"})") << "format";
    QTest::newRow("lastCases as object") << 200 << envelope(R"({"lastCases":{}})") << "format";
    QTest::newRow("data not an object") << 200 << envelope("[]") << "format";
    // With no body there is no server message, so the service's own text is used.
    QTest::newRow("server error") << 500 << QByteArray() << fallback;
    // The flag decides, not the status: 200 with isSuccess false is a failure, and the server's
    // message replaces the service's own text.
    QTest::newRow("server message")
        << 200 << QByteArray(R"({"isSuccess":false,"message":"نه"})") << "state:نه";
}

void TestDashboardAndSearch::dashboardFailures() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    _server->enqueue(status, body);
    QCOMPARE(outcomeOf(_home.getDashboard()), outcome);
}

void TestDashboardAndSearch::searchRequestAndResult() {
    _server->enqueue(200,
                     envelope(R"({"articles":[{"article_id":12,"law_title":"قانون مدنی",)"
                              R"("article_number":"10","title":"t","content":"c"},)"
                              R"({"article_id":3}],"missingCount":1,"scoresAvailable":false})"));
    // The outer blank and the quotes are there on purpose: the body below must hold them
    // untrimmed, with the quotes escaped as JSON.
    const QString query = QStringLiteral(" اجاره ") + u'"' + QStringLiteral("خانه") + u'"';
    const LegalSearchResult result = awaitTask(_search.search(query));
    const RecordedRequest request = _server->lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QStringLiteral("/api/LegalSearch"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
    // The one member, the query as given.
    QCOMPARE(QString::fromUtf8(request.body),
             QStringLiteral("{\"query\":\" اجاره \\\"خانه\\\"\"}"));
    QCOMPARE(result.articles.size(), 2);
    QCOMPARE(result.articles[0].articleId, 12);
    QCOMPARE(result.articles[0].lawTitle, QStringLiteral("قانون مدنی"));
    QCOMPARE(result.articles[1].articleId, 3);
    QCOMPARE(result.missingCount, 1);
    QVERIFY(!result.scoresAvailable);

    _server->enqueue(500, "");
    QCOMPARE(outcomeOf(_search.search(QStringLiteral("q"))),
             QStringLiteral("state:جست‌وجوی قوانین انجام نشد"));
}

// Shows how far the search result reader bends: missing and null values take defaults and
// fractions are cut, but text in place of a number or flag is refused.
void TestDashboardAndSearch::resultReading_data() {
    QTest::addColumn<QByteArray>("data");
    // "format", or "count/missing/scores/id/number" of the first article ("-" without one).
    QTest::addColumn<QString>("read");
    // scoresAvailable defaults to true, the other way round from what an absent flag might
    // suggest, so a server without scores has to say so.
    QTest::newRow("defaults") << QByteArray("{}") << "0/0/true/-/-";
    QTest::newRow("nulls") << QByteArray(R"({"articles":null,"missingCount":null,)"
                                         R"("scoresAvailable":null})")
                           << "0/0/true/-/-";
    QTest::newRow("scores false") << QByteArray(R"({"scoresAvailable":false})") << "0/0/false/-/-";
    QTest::newRow("article defaults") << QByteArray(R"({"articles":[{}]})") << "1/0/true/0/";
    QTest::newRow("article number as number")
        << QByteArray(R"({"articles":[{"article_id":4,"article_number":12}]})") << "1/0/true/4/12";
    // 4.9 becomes 4 and 2.5 becomes 2, cut and not rounded. Case ids are stricter and refuse
    // fractions outright.
    QTest::newRow("fractions dropped")
        << QByteArray(R"({"articles":[{"article_id":4.9}],"missingCount":2.5})") << "1/2/true/4/";
    QTest::newRow("article_id as text")
        << QByteArray(R"({"articles":[{"article_id":"4"}]})") << "format";
    // A stray element is an error here, whereas the dashboard skips one among its last cases.
    QTest::newRow("article not an object") << QByteArray(R"({"articles":[5]})") << "format";
    QTest::newRow("articles as object") << QByteArray(R"({"articles":{}})") << "format";
    QTest::newRow("missingCount as text") << QByteArray(R"({"missingCount":"1"})") << "format";
    QTest::newRow("scores as text") << QByteArray(R"({"scoresAvailable":"false"})") << "format";
    QTest::newRow("data not an object") << QByteArray("null") << "format";
}

void TestDashboardAndSearch::resultReading() {
    QFETCH(QByteArray, data);
    QFETCH(QString, read);
    _server->enqueue(200, envelope(data));
    // The result is packed into one string to match the table. For article 4 with number 12 it
    // starts as "1/0/true/" and ends as "1/0/true/4/12"; without an article "-/-" is added, so
    // index 0 is not touched.
    QString seen;
    try {
        const LegalSearchResult r = awaitTask(_search.search(QStringLiteral("q")));
        seen = QStringLiteral("%1/%2/%3/")
                   .arg(r.articles.size())
                   .arg(r.missingCount)
                   .arg(r.scoresAvailable ? "true" : "false");
        seen += r.articles.isEmpty()
                    ? QStringLiteral("-/-")
                    : QString::number(r.articles[0].articleId) + u'/' + r.articles[0].articleNumber;
    } catch (const FormatError &) {
        seen = QStringLiteral("format");
    }
    QCOMPARE(seen, read);
}

void TestDashboardAndSearch::historyRequestAndPage() {
    _server->enqueue(200, envelope(R"({"count":23,"items":[{"id":9,"queryText":"دیه"},
                                                             {"id":4,"queryText":"ارث"}]})"));
    LegalSearchHistoryPage page = awaitTask(_search.getHistory());
    QCOMPARE(_server->lastRequest().method, QByteArray("GET"));
    QCOMPARE(_server->lastRequest().path, QStringLiteral("/api/LegalSearch/history"));
    // The first page is the default and is still sent explicitly.
    QCOMPARE(_server->lastRequest().rawQuery, QStringLiteral("page=1"));
    // The count is the server's own figure, 23 here with two items on the page, and is not worked
    // out from the list.
    QCOMPARE(page.count, 23);
    QCOMPARE(page.items.size(), 2);
    QCOMPARE(page.items[0].id, 9);
    QCOMPARE(page.items[1].queryText, QStringLiteral("ارث"));

    _server->enqueue(200, envelope(R"({"count":0,"items":[]})"));
    page = awaitTask(_search.getHistory(3));
    QCOMPARE(_server->lastRequest().target, QByteArray("/api/LegalSearch/history?page=3"));
    QCOMPARE(page.count, 0);
    QVERIFY(page.items.isEmpty());
}

// The history page has no defaults: count, items and each item's id and queryText must be present
// and of the right kind. The search result, by contrast, fills its gaps.
void TestDashboardAndSearch::historyFailures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("outcome");
    // A real is accepted as a count, and a count of 2 beside an empty list is no error.
    QTest::newRow("count as real") << 200 << envelope(R"({"count":2.0,"items":[]})") << "ok";
    // The first item is fine, yet the page is refused as a whole; no shortened list is returned.
    QTest::newRow("queryText as number fails the page")
        << 200
        << envelope(R"({"count":2,"items":[{"id":1,"queryText":"a"},)"
                    R"({"id":2,"queryText":5}]})")
        << "format";
    QTest::newRow("item without id")
        << 200 << envelope(R"({"count":1,"items":[{"queryText":"a"}]})") << "format";
    QTest::newRow("item without queryText")
        << 200 << envelope(R"({"count":1,"items":[{"id":1}]})") << "format";
    QTest::newRow("item not an object")
        << 200 << envelope(R"({"count":1,"items":["a"]})") << "format";
    QTest::newRow("no count") << 200 << envelope(R"({"items":[]})") << "format";
    QTest::newRow("count as text") << 200 << envelope(R"({"count":"1","items":[]})") << "format";
    QTest::newRow("no items") << 200 << envelope(R"({"count":0})") << "format";
    QTest::newRow("null items") << 200 << envelope(R"({"count":0,"items":null})") << "format";
    QTest::newRow("server error")
        << 503 << QByteArray()
        << QStringLiteral("state:دریافت جست‌وجوهای قبلی انجام نشد");
}

void TestDashboardAndSearch::historyFailures() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    _server->enqueue(status, body);
    QCOMPARE(outcomeOf(_search.getHistory()), outcome);
}

void TestDashboardAndSearch::historyResult() {
    _server->enqueue(200, envelope(R"({"articles":[{"article_id":7,"content":"متن"}],)"
                                   R"("missingCount":0,"scoresAvailable":false})"));
    // The id becomes the last part of the path, and the answer has the same shape as a fresh
    // search.
    const LegalSearchResult result = awaitTask(_search.getHistoryResult(42));
    QCOMPARE(_server->lastRequest().method, QByteArray("GET"));
    QCOMPARE(_server->lastRequest().path, QStringLiteral("/api/LegalSearch/history/42"));
    QCOMPARE(result.articles.size(), 1);
    QCOMPARE(result.articles[0].content, QStringLiteral("متن"));
    QVERIFY(!result.scoresAvailable);

    // The server's message is used even with a 404 status, as long as the body carries one. The
    // empty 500 below falls back to a text that belongs to this call alone, different from those
    // of search and getHistory.
    _server->enqueue(404, R"({"isSuccess":false,"message":"یافت نشد"})");
    QCOMPARE(outcomeOf(_search.getHistoryResult(43)), QStringLiteral("state:یافت نشد"));
    _server->enqueue(500, "");
    QCOMPARE(outcomeOf(_search.getHistoryResult(43)),
             QStringLiteral(
                 "state:دریافت نتایج جست‌وجوی قبلی انجام نشد"));
}

QTEST_GUILESS_MAIN(TestDashboardAndSearch)
#include "tst_dashboard_and_search.moc"
