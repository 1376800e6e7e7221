/*
 * Drives CaseListStore against a scripted server and checks when it sends requests, which answer
 * it keeps and what it signals. Before a test runs, init builds temporary stores, starts the
 * server, points the shared configuration at it and saves a user with a token. The server's
 * handler counts arrivals in _calls and picks each reply from _answers, so a test sets _answers
 * before the request it wants to influence. Refreshes that are not awaited write into local
 * optionals, which the QTRY macros poll while the event loop runs.
 */
#include "features/remote/remote_app_config.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/auth_session_service.h"
#include "services/case_list_store.h"
#include "services/project_refresh_notifier.h"
#include "support/await_task.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace kelvora;

namespace {

// Ids follow the position, so two titles get ids 1 and 2. Titles are inserted unescaped and must
// not contain quotes or backslashes.
QByteArray listOf(const QStringList &titles) {
    QByteArray items;
    int id = 1;
    for (const QString &title : titles) {
        if (!items.isEmpty())
            items += ',';
        items += R"({"id":)" + QByteArray::number(id++) + R"(,"title":")" + title.toUtf8() +
                 R"(","status":"New","createdAt":"2025-01-01T09:00:00Z"})";
    }
    return R"({"isSuccess":true,"data":{"items":[)" + items + "]}}";
}

QStringList titles(const QList<ProjectModel> &projects) {
    QStringList result;
    for (const ProjectModel &project : projects)
        result.append(project.title);
    return result;
}

// Asks the store and keeps the answer; the parameters live in the coroutine's frame.
QCoro::Task<> refreshInto(CaseListStore *store, std::optional<QList<ProjectModel>> *out) {
    *out = co_await store->refresh();
}

} // namespace

class TestCaseListStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init before and cleanup after each test function, so a test starts with no
    // calls counted and a one-title answer.
    void init();
    void cleanup();

    void oneChangeSignalSendsOneRequest();
    void changeAfterSendingAsksAgainAndKeepsTheNewest();
    void failureKeepsTheListAndRethrows();
    void ensureLoadedUsesTheKeptList();
    void currentIsTheSessionsStore();

private:
    std::unique_ptr<TempStores> _stores;
    std::unique_ptr<ScriptableServer> _server;
    QList<ScriptedResponse> _answers; // one per request, the last one repeated
    int _calls = 0;
};

void TestCaseListStore::init() {
    _stores = std::make_unique<TempStores>();
    _server = std::make_unique<ScriptableServer>();
    QVERIFY(_server->start());
    // The configuration and the session service outlive a single test, so both are set again here.
    RemoteAppConfig::instance().baseUrl = _server->baseUrl();
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));
    _calls = 0;
    _answers = {{200, listOf({QStringLiteral("یک")})}};
    _server->on(QStringLiteral("/case/list"), [this](const RecordedRequest &) {
        // The first request gets index 0 and the cap repeats the last answer: with two answers,
        // three requests get indices 0, 1 and 1. An empty _answers would give -1, so it needs at
        // least one entry.
        const int index = std::min<int>(_calls++, int(_answers.size()) - 1);
        return _answers[index];
    });
}

void TestCaseListStore::cleanup() {
    _server.reset();
    _stores.reset();
}

void TestCaseListStore::oneChangeSignalSendsOneRequest() {
    CaseListStore store;
    QSignalSpy changed(&store, &CaseListStore::changed);
    // Parts that reload on the signal ask the store as well: they share its request.
    std::optional<QList<ProjectModel>> seen;
    // With the store as context, the connection ends when the store is destroyed, so a later
    // notification cannot call a lambda that refers to dead locals.
    connect(&ProjectRefreshNotifier::instance(), &ProjectRefreshNotifier::changed, &store,
            [&] { refreshInto(&store, &seen); });
    ProjectRefreshNotifier::instance().notifyChanged();
    QTRY_COMPARE(changed.size(), 1);
    QTRY_VERIFY(seen.has_value());
    QCOMPARE(titles(*seen), QStringList{"یک"});
    // Gives a surplus request time to arrive; without the pause the count could be checked too
    // early to notice it.
    QTest::qWait(50);
    QCOMPARE(_calls, 1);
    QCOMPARE(store.requestCount(), 1);
    QCOMPARE(titles(store.projects()), QStringList{"یک"});
}

void TestCaseListStore::changeAfterSendingAsksAgainAndKeepsTheNewest() {
    CaseListStore store;
    // The first answer is slow and stale; the second, asked after a change, is quick.
    ScriptedResponse slow{200, listOf({QStringLiteral("کهنه")})};
    // The delay makes the replies arrive in the opposite order to their requests.
    slow.delayMs = 300;
    _answers = {slow, {200, listOf({QStringLiteral("تازه")})}};
    std::optional<QList<ProjectModel>> first;
    refreshInto(&store, &first);
    // The change has to come after the first request has arrived; notified sooner, both askers
    // might share one request.
    QTRY_COMPARE(_calls, 1);
    ProjectRefreshNotifier::instance().notifyChanged();
    QTRY_COMPARE(titles(store.projects()), QStringList{"تازه"});
    // The late answer has to be in before the last check on the kept list can show that it was not
    // overwritten.
    QTRY_VERIFY(first.has_value());
    // The first asker gets its own answer; the store keeps the newer one.
    QCOMPARE(titles(*first), QStringList{"کهنه"});
    QCOMPARE(titles(store.projects()), QStringList{"تازه"});
    QCOMPARE(_calls, 2);
}

void TestCaseListStore::failureKeepsTheListAndRethrows() {
    CaseListStore store;
    awaitTask(store.refresh());
    _answers = {{500, R"({"isSuccess":false,"message":"خطای سرور"})"}};
    // Created after the successful load, so that load's signal is not counted and zero refers to
    // the failed refresh alone.
    QSignalSpy changed(&store, &CaseListStore::changed);
    bool threw = false;
    try {
        awaitTask(store.refresh());
    } catch (const std::exception &) {
        threw = true;
    }
    QVERIFY(threw);
    QVERIFY(!store.isRefreshing());
    QCOMPARE(changed.size(), 0);
    QCOMPARE(titles(store.projects()), QStringList{"یک"});
}

void TestCaseListStore::ensureLoadedUsesTheKeptList() {
    CaseListStore store;
    QVERIFY(!store.isLoaded());
    // The first call finds nothing loaded and sends the request; the second is served from the
    // kept list, so _calls stays at 1.
    QCOMPARE(titles(awaitTask(store.ensureLoaded())), QStringList{"یک"});
    QCOMPARE(titles(awaitTask(store.ensureLoaded())), QStringList{"یک"});
    QCOMPARE(_calls, 1);
    // Handing out the kept list leaves it kept.
    QCOMPARE(titles(store.projects()), QStringList{"یک"});
    // A list given from elsewhere is kept and announced.
    QSignalSpy changed(&store, &CaseListStore::changed);
    ProjectModel given;
    given.id = 9;
    given.title = QStringLiteral("داده شده");
    store.setProjects({given});
    QCOMPARE(changed.size(), 1);
    QVERIFY(store.find(9));
    // The given list replaces the loaded one and is not merged with it, so id 1 from the server's
    // answer is gone.
    QVERIFY(!store.find(1));
}

void TestCaseListStore::currentIsTheSessionsStore() {
    QObject owner;
    QVERIFY(!CaseListStore::current());
    // With no current store, currentOr returns one parented to owner, which deletes it; once a
    // session store is current, that one is returned instead.
    CaseListStore *own = CaseListStore::currentOr(&owner);
    QCOMPARE(own->parent(), &owner);
    {
        CaseListStore session;
        session.makeCurrent();
        QCOMPARE(CaseListStore::current(), &session);
        QCOMPARE(CaseListStore::currentOr(&owner), &session);
    }
    // Gone with the session.
    QVERIFY(!CaseListStore::current());
}

QTEST_GUILESS_MAIN(TestCaseListStore)
#include "tst_case_list_store.moc"
