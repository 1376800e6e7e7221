/*
 * Drives the client services over HTTP against a real server process, from signing in to reading
 * back what was stored. Signing in happens once, before the first test, and the session it leaves
 * is shared by the tests after it. Each test then creates its own case or search and looks it up
 * by id or position, because the server keeps the data of earlier tests.
 */
#include "features/remote/remote_app_config.h"
#include "models/user/verify_otp_request.h"
#include "services/api/auth_api.h"
#include "services/api/case_api_service.h"
#include "services/api/home_api_service.h"
#include "services/api/legal_search_api_service.h"
#include "services/auth_session_service.h"
#include "support/await_task.h"
#include "support/devserver_process.h"
#include "support/temp_stores.h"

#include <QtTest>
#include <algorithm>
#include <memory>

using namespace kelvora;

// The case, dashboard and topic-search services against the reference server: what they send
// is accepted, and what it answers reads back into the same records.
class TestCaseServicesEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void caseLifecycle();
    void dashboardFollowsTheList();
    void topicSearchAndHistory();

private:
    std::unique_ptr<DevServerProcess> _server;
    std::unique_ptr<TempStores> _stores;
    // Built together with the test object, before initTestCase sets the base address, so the
    // address cannot be fixed at construction.
    CaseApiService _cases;
};

void TestCaseServicesEndToEnd::initTestCase() {
    // A skip in initTestCase skips the whole class, so a build without the server reports skipped
    // tests, not failures.
    if (DevServerProcess::binaryPath().isEmpty())
        QSKIP("the reference server was not built");
    _stores = std::make_unique<TempStores>();
    _server = std::make_unique<DevServerProcess>();
    QVERIFY2(_server->start(), qPrintable(_server->error()));
    // The origin is asked for only after start has succeeded.
    RemoteAppConfig::instance().baseUrl = _server->origin().toString() + "/api";
    AuthSessionService::instance().reset();

    const QString phone = QStringLiteral("09121234567");
    AuthApi auth;
    // The code is collected while the request runs: waiting looks only at codes sent from then on.
    QCoro::Task<ApiResult<SendOtpResponse>> sent = auth.sendOtp(phone, QStringLiteral("device-1"));
    const QString code = _server->waitForOtp(phone);
    // The task can only be moved, not copied. It is awaited after the code has been collected, and
    // its own success is checked separately from the code's arrival.
    QVERIFY(awaitTask(std::move(sent)).isSuccess);
    QVERIFY(!code.isEmpty());
    VerifyOtpRequest request;
    request.phoneNumber = phone;
    request.otpCode = code;
    // The same device id as in the sendOtp call above.
    request.deviceId = QStringLiteral("device-1");
    QVERIFY(awaitTask(auth.verifyOtp(request)).isSuccess);
}

// Resetting an empty pointer does nothing, so this also holds after an early skip. The server goes
// before the stores.
void TestCaseServicesEndToEnd::cleanupTestCase() {
    _server.reset();
    _stores.reset();
}

// One case goes through creation, listing, update and two reads, with a note added between the
// reads. Each step needs the id returned by an earlier one, so the steps cannot be reordered.
void TestCaseServicesEndToEnd::caseLifecycle() {
    const CreateCaseResult created =
        awaitTask(_cases.createProjectV2(QStringLiteral("مطالبه وجه چک"), QStringLiteral(" شرح ")));
    QVERIFY(created.id > 0);
    QVERIFY(created.caseNumber && !created.caseNumber->isEmpty());

    QList<ProjectModel> projects = awaitTask(_cases.getProjects());
    // Searched by id, since the list may hold other cases, before or after this one.
    auto mine = std::find_if(projects.begin(), projects.end(),
                             [&](const ProjectModel &p) { return p.id == created.id; });
    QVERIFY(mine != projects.end());
    QCOMPARE(mine->title, QStringLiteral("مطالبه وجه چک"));
    QCOMPARE(mine->displayStatus(), QStringLiteral("جدید"));
    QCOMPARE(mine->caseNumber, created.caseNumber);

    // A UTC session date goes out as Tehran time and comes back as the same moment.
    const QDateTime session(QDate(2025, 3, 1), QTime(20, 30), Qt::UTC);
    QVERIFY(awaitTask(_cases.updateProject(
        created.id, QStringLiteral("مطالبه وجه چک"), QStringLiteral(" 1403/55 "),
        QStringLiteral(" inprogress "), QStringLiteral("رضا"), QStringLiteral("دادگاه عمومی"),
        QStringLiteral("۱۲"), std::nullopt, session)));

    const std::optional<CaseDetailModel> detail = awaitTask(_cases.getCaseDetail(created.id));
    QVERIFY(detail);
    // " inprogress " went out with blanks and in lower case and comes back in the stored spelling;
    // the case number loses its blanks as well.
    QCOMPARE(detail->status, QStringLiteral("InProgress"));
    QCOMPARE(detail->caseNumber, std::optional<QString>(QStringLiteral("1403/55")));
    QCOMPARE(detail->clientName, std::optional<QString>(QStringLiteral("رضا")));
    QVERIFY(!detail->judgeName);
    QVERIFY(detail->nextSessionDate);
    QCOMPARE(detail->nextSessionDate->toUTC(), session);
    QVERIFY(detail->entries.isEmpty());

    const qint64 entryId =
        awaitTask(_cases.createNote(created.id, QStringLiteral("جلسه به تعویق افتاد"), 4));
    QVERIFY(entryId > 0);
    // The new content comes before the title here, as the two comparisons further down confirm.
    QVERIFY(awaitTask(
        _cases.updateNote(entryId, QStringLiteral("جلسه برگزار شد"), QStringLiteral("جلسه اول"))));
    const std::optional<CaseDetailModel> withNote = awaitTask(_cases.getCaseDetail(created.id));
    QVERIFY(withNote);
    // Still one entry: the update changed the note in place and kept its type 4.
    QCOMPARE(withNote->entries.size(), 1);
    QCOMPARE(withNote->entries[0].id, entryId);
    QCOMPARE(withNote->entries[0].entryTypeId, 4);
    QCOMPARE(withNote->entries[0].content, QStringLiteral("جلسه برگزار شد"));
    QCOMPARE(withNote->entries[0].title, std::optional<QString>(QStringLiteral("جلسه اول")));

    // A case the server does not know is absent, not an error.
    QVERIFY(!awaitTask(_cases.getCaseDetail(999999)));
}

// The case is created first, so there is something to count, and nothing changes between the two
// reads. That is what makes the figure and the list comparable.
void TestCaseServicesEndToEnd::dashboardFollowsTheList() {
    const CreateCaseResult created =
        awaitTask(_cases.createProjectV2(QStringLiteral("پرونده داشبورد"), QString()));
    const DashboardModel dashboard = awaitTask(HomeApiService().getDashboard());
    const QList<ProjectModel> projects = awaitTask(_cases.getProjects());
    // The figure counts the user's own cases; the list also holds the shared sample case.
    auto mine = std::find_if(projects.begin(), projects.end(),
                             [&](const ProjectModel &p) { return p.id == created.id; });
    QVERIFY(mine != projects.end());
    // The test does not know its own user id, so it takes the one on the case it has just created.
    const auto own = std::count_if(projects.begin(), projects.end(),
                                   [&](const ProjectModel &p) { return p.userId == mine->userId; });
    QVERIFY(own < projects.size());
    // count_if gives the iterator's difference type, and QCOMPARE wants the same type on both
    // sides.
    QCOMPARE(dashboard.totalCases, qint64(own));
    QVERIFY(!dashboard.lastCases.isEmpty());
    const bool listed = std::any_of(dashboard.lastCases.begin(), dashboard.lastCases.end(),
                                    [&](const ProjectModel &p) { return p.id == created.id; });
    QVERIFY(listed);
}

// The search is stored as a side effect, so the history is read after it and expected to show the
// newest query first.
void TestCaseServicesEndToEnd::topicSearchAndHistory() {
    LegalSearchApiService search;
    const QString query = QStringLiteral("اجاره خانه و تخلیه مستاجر");
    const LegalSearchResult result = awaitTask(search.search(query));
    QVERIFY(!result.articles.isEmpty());
    QVERIFY(result.articles[0].articleId > 0);
    QVERIFY(!result.articles[0].lawTitle.isEmpty());

    const LegalSearchHistoryPage page = awaitTask(search.getHistory());
    QVERIFY(page.count >= 1);
    QVERIFY(!page.items.isEmpty());
    // Makes sure the first item is this search before its id is used to fetch the stored result.
    QCOMPARE(page.items[0].queryText, query);

    const LegalSearchResult stored = awaitTask(search.getHistoryResult(page.items[0].id));
    QCOMPARE(stored.articles.size(), result.articles.size());
    QCOMPARE(stored.articles[0].articleId, result.articles[0].articleId);
    QCOMPARE(stored.missingCount, 0);
}

QTEST_GUILESS_MAIN(TestCaseServicesEndToEnd)
#include "tst_case_services_end_to_end.moc"
