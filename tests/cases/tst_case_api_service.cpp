/*
 * Runs CaseApiService against a local scriptable server and checks both directions: the method,
 * path, query and body text that go out, and the value or exception made from the answer. init()
 * gives every test and data row fresh stores, a new server and a saved user token, and cleanup()
 * takes the stores and server down. A test first scripts the answer, then awaits the call, then
 * looks at the recorded request, so the answer has to be in place before the call. Functions
 * ending in _data supply the rows for the test of the same name. Expected bodies are mostly
 * compared as whole text, so key order and the difference between a null, an empty and a left-out
 * field are part of what is checked.
 */
#include "features/remote/remote_app_config.h"
#include "services/api/case_api_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"

#include <QtTest>
#include <functional>
#include <memory>

using namespace kelvora;

namespace {

using Operation = std::function<void(CaseApiService &)>;

// Wraps data in the success envelope. The argument goes in as raw JSON, not as a string to be
// quoted: envelope("true") carries the boolean, and a JSON text needs its own quotes, as in the
// "text true" row.
QByteArray envelope(const QByteArray &data) {
    return R"({"isSuccess":true,"data":)" + data + "}";
}

// A page of the case list with ids first, first + 1, ...
QByteArray listPage(int first, int count) {
    // The comma goes before each item but the first, so the list stays valid JSON for any count.
    // listPage(2001, 2000) holds ids 2001 to 4000.
    QByteArray items;
    for (int i = 0; i < count; ++i) {
        if (i)
            items += ',';
        items += R"({"id":)" + QByteArray::number(first + i) + R"(,"title":"c"})";
    }
    return envelope(R"({"items":[)" + items + "]}");
}

// A time in the zone of the machine running the test. The service sends such a date as its plain
// wall clock without an offset, so the expected texts do not depend on that zone.
QDateTime local(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

// A time marked as UTC, which the service shifts to +03:30 and sends with that offset, unlike the
// result of local().
QDateTime utc(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

} // namespace

// Test data columns are stored by meta-type, so the function type has to be declared as one. The
// macro specialises a Qt template and must stand outside any namespace.
Q_DECLARE_METATYPE(Operation)

class TestCaseApiService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test finds these two by name and calls them around each test function, and around each
    // row of a data-driven one.
    void init();
    void cleanup();
    void getProjectsRequestAndOrder();
    void getProjectsFailures_data();
    void getProjectsFailures();
    void getProjectsFollowsFullPages();
    void getCaseDetail();
    void createProjectV2_data();
    void createProjectV2();
    void updateProjectBody();
    void updateProjectStatus_data();
    void updateProjectStatus();
    void updateProjectResult_data();
    void updateProjectResult();
    void createNote();
    void updateNote_data();
    void updateNote();
    void errorMessages_data();
    void errorMessages();
    void sessionDateForApi_data();
    void sessionDateForApi();

private:
    // The body of the last request, as text.
    QString lastBody() const { return QString::fromUtf8(_server->lastRequest().body); }
    bool updateWithStatus(const QString &status);

    // Made by init() and deleted by cleanup() for each test, so it is valid only between the two.
    ScriptableServer *_server = nullptr;
    std::unique_ptr<TempStores> _stores;
    // One instance serves all tests and is built before init() sets the base URL, so the tests
    // rely on the service looking up the URL at the time of a call.
    CaseApiService _api;
};

// The stores are created first because saveUser() at the end needs them. If the server does not
// start, QVERIFY leaves init() early and Qt Test does not run the test function.
void TestCaseApiService::init() {
    _stores = std::make_unique<TempStores>();
    _server = new ScriptableServer(this);
    QVERIFY(_server->start());
    // The base URL has a path of its own, so the recorded paths also prove that it is kept: "/api"
    // plus "/case/list" arrives as "/api/case/list".
    RemoteAppConfig::instance().baseUrl = _server->baseUrl() + "/api";
    AuthSessionService::instance().reset();
    UserInfoModel user;
    // getProjectsRequestAndOrder() expects this very value in the header, as "Bearer tok".
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));
}

// Takes things down in the reverse order of init(): the server goes before the stores.
void TestCaseApiService::cleanup() {
    delete _server;
    _server = nullptr;
    _stores.reset();
}

// Checks the request for the first page and how the list is read from its answer.
void TestCaseApiService::getProjectsRequestAndOrder() {
    // The three entries that are not objects are dropped without failing the list, which leaves
    // two cases. Id 3 comes before id 1 to show that the server's order is kept and not sorted by
    // id.
    _server->enqueue(200, envelope(R"({"items":[{"id":3,"title":"c"},"stray",7,null,
                                                  {"id":1,"caseNumber":1402}],"total":2})"));
    const QList<ProjectModel> projects = awaitTask(_api.getProjects());

    const RecordedRequest request = _server->lastRequest();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, QStringLiteral("/api/case/list"));
    QCOMPARE(request.rawQuery, QStringLiteral("page=1&pageSize=2000"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
    // The answer holds far fewer than the 2000 items asked for, so no second page is requested.
    QCOMPARE(_server->requestCount(), 1);
    QCOMPARE(projects.size(), 2);
    QCOMPARE(projects[0].id, 3);
    QCOMPARE(projects[1].id, 1);
    // The server sent the case number as a JSON number; the model holds it as text.
    QCOMPARE(projects[1].caseNumber, std::optional<QString>(QStringLiteral("1402")));
}

// Missing or null items mean an empty list, while items or data of the wrong kind are a format
// error. A refused or failed request becomes a StateError with the server's message, or with the
// fallback if there is none to show.
void TestCaseApiService::getProjectsFailures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("outcome"); // "N" items, or "format", or "state:" + message

    const QString fallback = QStringLiteral("state:خطا در دریافت پرونده‌ها");
    QTest::newRow("no items") << 200 << envelope("{}") << "0";
    QTest::newRow("null items") << 200 << envelope(R"({"items":null})") << "0";
    QTest::newRow("items not a list") << 200 << envelope(R"({"items":{}})") << "format";
    QTest::newRow("data not an object") << 200 << envelope("[]") << "format";
    QTest::newRow("no data") << 200 << QByteArray(R"({"isSuccess":true})") << "format";
    // Unlike a stray text or number in the list, which is skipped, an object whose id has the
    // wrong type makes the whole answer invalid, even though the case before it is good.
    QTest::newRow("one id as text fails the list")
        << 200 << envelope(R"({"items":[{"id":1},{"id":"2"}]})") << "format";
    // The status is 200, yet isSuccess false makes it a failure. The blanks around the message are
    // trimmed off.
    QTest::newRow("server message")
        << 200 << QByteArray(R"({"isSuccess":false,"message":" دسترسی ندارید "})")
        << QStringLiteral("state:دسترسی ندارید");
    // The message is nothing but blanks, so the fallback is shown instead of an empty text.
    QTest::newRow("blank message") << 422 << QByteArray(R"({"message":"  "})") << fallback;
    QTest::newRow("server error without body") << 500 << QByteArray() << fallback;
}

// Folds a returned list and both kinds of exception into one text, so that a single column can
// state the outcome: two cases would give "2", a bad structure "format".
void TestCaseApiService::getProjectsFailures() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    _server->enqueue(status, body);
    QString seen;
    try {
        seen = QString::number(awaitTask(_api.getProjects()).size());
    } catch (const StateError &error) {
        seen = QStringLiteral("state:") + error.message();
    } catch (const FormatError &) {
        seen = QStringLiteral("format");
    }
    QCOMPARE(seen, outcome);
}

void TestCaseApiService::getProjectsFollowsFullPages() {
    // A full page of 2000 is followed by the next page until one holds fewer.
    _server->enqueue(200, listPage(1, 2000));
    // Page 2 is full as well, so a third request has to follow. Its 5 items end the paging, and
    // 2000 + 2000 + 5 gives the 4005 expected below.
    _server->enqueue(200, listPage(2001, 2000));
    _server->enqueue(200, listPage(4001, 5));
    QList<ProjectModel> projects = awaitTask(_api.getProjects());
    QCOMPARE(projects.size(), 4005);
    QCOMPARE(projects.first().id, 1);
    // Index 2000 is the first place after page 1, so this shows the pages joined in order without
    // a gap.
    QCOMPARE(projects[2000].id, 2001);
    QCOMPARE(projects.last().id, 4005);
    QCOMPARE(_server->requestCount(), 3);
    QCOMPARE(_server->requests()[0].rawQuery, QStringLiteral("page=1&pageSize=2000"));
    QCOMPARE(_server->requests()[2].rawQuery, QStringLiteral("page=3&pageSize=2000"));

    // 1999 items: nothing more to ask for.
    _server->clearRequests();
    _server->enqueue(200, listPage(1, 1999));
    QCOMPARE(awaitTask(_api.getProjects()).size(), 1999);
    QCOMPARE(_server->requestCount(), 1);

    // A server that ignores the page number sends the same page again: no endless asking.
    _server->clearRequests();
    // A handler answers as often as it is asked, unlike the queued answers, so the request count
    // below is decided by the service alone. It must stop after page 2 although that page is full,
    // and keep each id once.
    _server->on(QStringLiteral("/api/case/list"), [](const RecordedRequest &) {
        return ScriptedResponse{200, listPage(1, 2000)};
    });
    projects = awaitTask(_api.getProjects());
    QCOMPARE(_server->requestCount(), 2);
    QCOMPARE(projects.size(), 2000);

    // A case created between two pages pushes the last case of page 1 onto page 2: it is
    // listed once.
    _server->clearRequests();
    // Page 1 holds ids 1 to 2000 and page 2 holds 2000 to 2002. Id 2000 is in both, so 2000 + 3 -
    // 1 leaves 2002 cases.
    _server->on(QStringLiteral("/api/case/list"), [](const RecordedRequest &request) {
        return request.queryValue("page") == QLatin1String("1")
                   ? ScriptedResponse{200, listPage(1, 2000)}
                   : ScriptedResponse{200, listPage(2000, 3)};
    });
    projects = awaitTask(_api.getProjects());
    QCOMPARE(_server->requestCount(), 2);
    QCOMPARE(projects.size(), 2002);
    // The repeated case keeps its place at the end of page 1, and 2001 follows directly.
    QCOMPARE(projects[1999].id, 2000);
    QCOMPARE(projects[2000].id, 2001);

    // A later page failing fails the whole list: no silently partial list.
    _server->on(QStringLiteral("/api/case/list"), [](const RecordedRequest &request) {
        return request.queryValue("page") == QLatin1String("1")
                   ? ScriptedResponse{200, listPage(1, 2000)}
                   : ScriptedResponse{500, QByteArray()};
    });
    QVERIFY_THROWS_EXCEPTION(StateError, awaitTask(_api.getProjects()));
}

// Covers the three ways the call can end: a detail, no value for a 404, and an exception for an
// answer that cannot be read.
void TestCaseApiService::getCaseDetail() {
    _server->enqueue(200, envelope(R"({"id":9,"title":"T","entries":[{"id":1},"x",{"id":2}]})"));
    const std::optional<CaseDetailModel> detail = awaitTask(_api.getCaseDetail(9));
    QCOMPARE(_server->lastRequest().method, QByteArray("GET"));
    QCOMPARE(_server->lastRequest().path, QStringLiteral("/api/case/9/detail"));
    // A null QString compares equal to an empty one, so this just says that no query was sent.
    QCOMPARE(_server->lastRequest().rawQuery, QString());
    QVERIFY(detail);
    QCOMPARE(detail->title, QStringLiteral("T"));
    // The text "x" between the two entries is skipped, as stray items are in the case list.
    QCOMPARE(detail->entries.size(), 2);

    // An unknown case is absent, not an error, whatever the body says.
    _server->enqueue(404, R"({"isSuccess":false,"message":"پرونده یافت نشد"})");
    QVERIFY(!awaitTask(_api.getCaseDetail(77)));
    _server->enqueue(404, "");
    QVERIFY(!awaitTask(_api.getCaseDetail(77)));

    // Only a 404 means that the case is absent. A successful answer with null data is a format
    // error, so the two cannot be confused.
    _server->enqueue(200, envelope("null"));
    QVERIFY_THROWS_EXCEPTION(FormatError, awaitTask(_api.getCaseDetail(9)));
}

// The description is trimmed and its key left out if nothing remains, whereas the title goes out
// exactly as typed, blanks included.
void TestCaseApiService::createProjectV2_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("body");
    QTest::newRow("no description") << "ملک"
                                    << "" << QStringLiteral(R"({"title":"ملک"})");
    QTest::newRow("blank description") << "ملک"
                                       << " \n\t " << QStringLiteral(R"({"title":"ملک"})");
    QTest::newRow("trimmed description")
        << "ملک"
        << "  شرح  " << QStringLiteral(R"({"title":"ملک","description":"شرح"})");
    QTest::newRow("title unchanged") << " T "
                                     << "" << QStringLiteral(R"({"title":" T "})");
}

void TestCaseApiService::createProjectV2() {
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(QString, body);
    _server->enqueue(200, envelope(R"({"id":41,"caseNumber":1403})"));
    const CreateCaseResult result = awaitTask(_api.createProjectV2(title, description));
    QCOMPARE(_server->lastRequest().method, QByteArray("POST"));
    QCOMPARE(_server->lastRequest().path, QStringLiteral("/api/case/create-v2"));
    QCOMPARE(lastBody(), body);
    QCOMPARE(result.id, 41);
    QCOMPARE(result.caseNumber, std::optional<QString>(QStringLiteral("1403")));
}

// Compares whole bodies to pin which fields are trimmed, sent as null or left out, and in what
// order they stand.
void TestCaseApiService::updateProjectBody() {
    _server->enqueue(200, envelope("true"));
    // Each argument shows one rule: the title keeps its blanks, the case number loses them, "new"
    // becomes "New", a missing court is sent as null, and an empty branch stays an empty text.
    QVERIFY(awaitTask(_api.updateProject(5, QStringLiteral(" عنوان "), QStringLiteral(" 1402/7 "),
                                         QStringLiteral("new"), QStringLiteral("موکل"),
                                         std::nullopt, QStringLiteral(""), QStringLiteral("قاضی"),
                                         local(2025, 3, 1))));
    QCOMPARE(_server->lastRequest().method, QByteArray("PUT"));
    QCOMPARE(_server->lastRequest().path, QStringLiteral("/api/case/5"));
    QCOMPARE(lastBody(),
             QStringLiteral(R"({"title":" عنوان ","caseNumber":"1402/7","status":"New",)"
                            R"("description":null,"clientName":"موکل","courtName":null,)"
                            R"("branch":"","judgeName":"قاضی",)"
                            R"("nextSessionDate":"2025-03-01T00:00:00.000"})"));

    // A blank or missing case number and a missing session date.
    for (const std::optional<QString> &caseNumber :
         {std::optional<QString>(QStringLiteral("   ")), std::optional<QString>()}) {
        // In both rounds the caseNumber key is left out altogether, and so is status, because it
        // is empty. The other missing fields, the session date among them, are sent as null.
        _server->enqueue(200, envelope("true"));
        awaitTask(_api.updateProject(5, QStringLiteral("T"), caseNumber, QString(), std::nullopt,
                                     std::nullopt, std::nullopt, std::nullopt, std::nullopt));
        QCOMPARE(lastBody(), QStringLiteral(R"({"title":"T","description":null,"clientName":null,)"
                                            R"("courtName":null,"branch":null,"judgeName":null,)"
                                            R"("nextSessionDate":null})"));
    }

    // A UTC session date goes out in Tehran time.
    _server->enqueue(200, envelope("true"));
    // 20:30 UTC plus 3:30 is midnight, so the date sent is the next day, 2 March.
    awaitTask(_api.updateProject(5, QStringLiteral("T"), std::nullopt, QString(), std::nullopt,
                                 std::nullopt, std::nullopt, std::nullopt,
                                 utc(2025, 3, 1, 20, 30)));
    // The date is the last key of the body, so checking the end is enough. The body is printed if
    // the check fails.
    QVERIFY2(lastBody().endsWith(R"("nextSessionDate":"2025-03-02T00:00:00.000+03:30"})"),
             qPrintable(lastBody()));
}

// Sends an update in which only the title and the status are given, and returns what the service
// made of the server's true. With no case number in the body, the status comes right after the
// title.
bool TestCaseApiService::updateWithStatus(const QString &status) {
    _server->enqueue(200, envelope("true"));
    return awaitTask(_api.updateProject(1, QStringLiteral("T"), std::nullopt, status, std::nullopt,
                                        std::nullopt, std::nullopt, std::nullopt, std::nullopt));
}

// The known statuses are matched without regard to case or outer blanks and sent in one fixed
// spelling. Any other text is only trimmed, and one that is empty after trimming is not sent.
void TestCaseApiService::updateProjectStatus_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("sent"); // "-": no "status" key
    QTest::newRow("InProgress") << "InProgress"
                                << "InProgress";
    QTest::newRow("inprogress") << "inprogress"
                                << "InProgress";
    QTest::newRow("closed with blanks") << "  closed "
                                        << "Closed";
    QTest::newRow("NEW") << "NEW"
                         << "New";
    // A space or an underscore inside the word prevents the match with "InProgress", so both
    // spellings go out unchanged.
    QTest::newRow("two words kept") << "In Progress"
                                    << "In Progress";
    QTest::newRow("underscore kept") << "in_progress"
                                     << "in_progress";
    QTest::newRow("other, trimmed") << " Archived "
                                    << "Archived";
    QTest::newRow("empty") << ""
                           << "-";
    QTest::newRow("blanks") << "   "
                            << "-";
}

void TestCaseApiService::updateProjectStatus() {
    QFETCH(QString, status);
    QFETCH(QString, sent);
    QVERIFY(updateWithStatus(status));
    const Json body = Json::parse(_server->lastRequest().body.toStdString());
    if (sent == QLatin1String("-")) {
        QVERIFY(!body.contains("status"));
    } else {
        // Taking the second element works only because Json keeps the keys in the order of the
        // text. With sorted keys, clientName would be second.
        QCOMPARE(QString::fromStdString(body.at("status").get<std::string>()), sent);
        // Right after the title, before the description.
        QCOMPARE(QString::fromStdString(std::next(body.begin())->get<std::string>()), sent);
    }
    // A missing description is sent as null here, while createProjectV2() leaves the key out.
    QVERIFY(body.at("description").is_null());
}

// Only the JSON boolean true counts as success. Everything else in these rows gives false and no
// exception, even an object with an id, which updateNote() accepts.
void TestCaseApiService::updateProjectResult_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("result");
    QTest::newRow("true") << QByteArray("true") << true;
    QTest::newRow("false") << QByteArray("false") << false;
    QTest::newRow("text true") << QByteArray(R"("true")") << false;
    QTest::newRow("one") << QByteArray("1") << false;
    QTest::newRow("object with id") << QByteArray(R"({"id":5})") << false;
    QTest::newRow("null") << QByteArray("null") << false;
}

void TestCaseApiService::updateProjectResult() {
    QFETCH(QByteArray, data);
    QFETCH(bool, result);
    _server->enqueue(200, envelope(data));
    QCOMPARE(
        awaitTask(_api.updateProject(1, QStringLiteral("T"), std::nullopt, QString(), std::nullopt,
                                     std::nullopt, std::nullopt, std::nullopt, std::nullopt)),
        result);
}

// The content goes out untrimmed, and title and parentEntryId are sent as null rather than left
// out. The result is the id of the new entry, not that of the case.
void TestCaseApiService::createNote() {
    _server->enqueue(200, envelope(R"({"id":88,"caseId":9})"));
    QCOMPARE(awaitTask(_api.createNote(9, QStringLiteral(" متن "), 4)), 88);
    QCOMPARE(_server->lastRequest().method, QByteArray("POST"));
    QCOMPARE(_server->lastRequest().path, QStringLiteral("/api/caseentry/create"));
    QCOMPARE(lastBody(), QStringLiteral(R"({"caseId":9,"entryTypeId":4,"title":null,)"
                                        R"("content":" متن ","parentEntryId":null})"));

    // A missing id is tolerated and gives 0, but an id sent as text, or data that is not an
    // object, is a format error.
    _server->enqueue(200, envelope("{}"));
    QCOMPARE(awaitTask(_api.createNote(9, QStringLiteral("c"), 3)), 0);
    _server->enqueue(200, envelope(R"({"id":"88"})"));
    QVERIFY_THROWS_EXCEPTION(FormatError, awaitTask(_api.createNote(9, QStringLiteral("c"), 3)));
    _server->enqueue(200, envelope("88"));
    QVERIFY_THROWS_EXCEPTION(FormatError, awaitTask(_api.createNote(9, QStringLiteral("c"), 3)));
}

// Success is either the boolean true or an object with an id that is not null. The title key is
// sent whenever a title was given, and then stands before the content.
void TestCaseApiService::updateNote_data() {
    QTest::addColumn<QString>("title"); // "-": no title given
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("result");
    const QString contentOnly = QStringLiteral(R"({"content":"c"})");
    QTest::newRow("no title, true") << "-" << QByteArray("true") << contentOnly << true;
    QTest::newRow("title first") << "عنوان" << QByteArray("true")
                                 << QStringLiteral(R"({"title":"عنوان","content":"c"})") << true;
    QTest::newRow("empty title still sent")
        << "" << QByteArray("true") << QStringLiteral(R"({"title":"","content":"c"})") << true;
    QTest::newRow("object with id") << "-" << QByteArray(R"({"id":5})") << contentOnly << true;
    // The presence of the id decides, not its value, so 0 is a success while a null id, two rows
    // down, is not.
    QTest::newRow("object with id 0") << "-" << QByteArray(R"({"id":0})") << contentOnly << true;
    QTest::newRow("empty object") << "-" << QByteArray("{}") << contentOnly << false;
    QTest::newRow("object with null id")
        << "-" << QByteArray(R"({"id":null})") << contentOnly << false;
    QTest::newRow("false") << "-" << QByteArray("false") << contentOnly << false;
    QTest::newRow("number") << "-" << QByteArray("5") << contentOnly << false;
}

void TestCaseApiService::updateNote() {
    QFETCH(QString, title);
    QFETCH(QByteArray, data);
    QFETCH(QString, body);
    QFETCH(bool, result);
    _server->enqueue(200, envelope(data));
    // An empty title is a case of its own, so "-" has to stand for no title at all.
    const std::optional<QString> given =
        title == QLatin1String("-") ? std::nullopt : std::optional<QString>(title);
    QCOMPARE(awaitTask(_api.updateNote(31, QStringLiteral("c"), given)), result);
    QCOMPARE(_server->lastRequest().method, QByteArray("PUT"));
    QCOMPARE(_server->lastRequest().path, QStringLiteral("/api/caseentry/31"));
    QCOMPARE(lastBody(), body);
}

// Pairs each call with its own fallback message, so a text copied from one call to another would
// be noticed.
void TestCaseApiService::errorMessages_data() {
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("fallback");
    // The lambda is wrapped in Operation because << stores a value under the type it is given, and
    // that type must match the column.
    QTest::newRow("getProjects") << Operation([](CaseApiService &api) {
        awaitTask(api.getProjects());
    }) << QStringLiteral("خطا در دریافت پرونده‌ها");
    QTest::newRow("getCaseDetail")
        << Operation([](CaseApiService &api) { awaitTask(api.getCaseDetail(1)); })
        << QStringLiteral("خطا در دریافت جزئیات پرونده");
    QTest::newRow("createProjectV2")
        << Operation([](CaseApiService &api) { awaitTask(api.createProjectV2("T", "")); })
        << QStringLiteral("خطا در ایجاد پرونده");
    QTest::newRow("updateProject") << Operation([](CaseApiService &api) {
        awaitTask(api.updateProject(1, "T", std::nullopt, "", std::nullopt, std::nullopt,
                                    std::nullopt, std::nullopt, std::nullopt));
    }) << QStringLiteral("خطا در ویرایش پرونده");
    QTest::newRow("createNote") << Operation([](CaseApiService &api) {
        awaitTask(api.createNote(1, "c", 3));
    }) << QStringLiteral("خطا در ثبت یادداشت");
    QTest::newRow("updateNote") << Operation([](CaseApiService &api) {
        awaitTask(api.updateNote(1, "c"));
    }) << QStringLiteral("خطا در ویرایش یادداشت");
}

void TestCaseApiService::errorMessages() {
    QFETCH(Operation, operation);
    QFETCH(QString, fallback);
    // Runs the row's call and returns its error text. It is called once for each answer queued
    // below, since every call uses one up.
    const auto messageOf = [&] {
        try {
            operation(_api);
        } catch (const StateError &error) {
            return error.message();
        }
        // This text matches neither expected message, so a call that does not throw fails the
        // comparison.
        return QStringLiteral("(no error)");
    };
    // An empty 500 gives the server no say, so the call's own fallback must appear. A 404 would
    // not do here, since getCaseDetail() returns no value for it instead of throwing.
    _server->enqueue(500, "");
    QCOMPARE(messageOf(), fallback);
    // With a message in the body the server's words win over the fallback, even though the status
    // is 200.
    _server->enqueue(200, R"({"isSuccess":false,"message":"سرور: نه"})");
    QCOMPARE(messageOf(), QStringLiteral("سرور: نه"));
}

// A local time is sent as it stands and without an offset; a UTC time is moved to +03:30 and
// carries it. Both always show three digits of milliseconds, and no date gives no text.
void TestCaseApiService::sessionDateForApi_data() {
    QTest::addColumn<std::optional<QDateTime>>("date");
    QTest::addColumn<std::optional<QString>>("sent");
    QTest::newRow("none") << std::optional<QDateTime>() << std::optional<QString>();
    QTest::newRow("local midnight")
        << std::optional(local(2025, 3, 1)) << std::optional<QString>("2025-03-01T00:00:00.000");
    QTest::newRow("local afternoon with ms")
        << std::optional(local(2025, 7, 9, 15, 45).addMSecs(120))
        << std::optional<QString>("2025-07-09T15:45:00.120");
    QTest::newRow("UTC crosses midnight")
        << std::optional(utc(2025, 3, 1, 20, 30))
        << std::optional<QString>("2025-03-02T00:00:00.000+03:30");
    // Fixed offset: no daylight saving in summer.
    QTest::newRow("UTC in summer") << std::optional(utc(2025, 6, 1, 12, 0))
                                   << std::optional<QString>("2025-06-01T15:30:00.000+03:30");
    // 21:00 plus 3:30 is 00:30 on the next day, which here changes the month and the year too.
    QTest::newRow("UTC year end") << std::optional(utc(2024, 12, 31, 21, 0))
                                  << std::optional<QString>("2025-01-01T00:30:00.000+03:30");
}

// Calls the conversion directly, without a request, so that rows can be checked which
// updateProjectBody() does not send.
void TestCaseApiService::sessionDateForApi() {
    QFETCH(std::optional<QDateTime>, date);
    QFETCH(std::optional<QString>, sent);
    QCOMPARE(CaseApiService::_sessionDateForApi(date), sent);
}

// The guiless main still provides the core application and event loop that the awaited requests
// run on, but needs no display.
QTEST_GUILESS_MAIN(TestCaseApiService)
#include "tst_case_api_service.moc"
