/*
 * Checks citation resolving first against a law library held in memory, then against a scripted
 * local server. In both, recognizeCitations() turns text into citations and resolve() gives each
 * cited article a status, which most checks compare as short "number:status" strings. With the
 * server, CitationResolver::load() first reads what the citations need through the shared
 * LawCatalog, and the count and order of recorded requests show what came from the cache.
 * Catalogue, session, base URL and deadline outlive a single test, so init() and cleanup() set
 * them up and put them back.
 */
#include "features/remote/remote_app_config.h"
#include "services/auth_session_service.h"
#include "services/law_catalog.h"
#include "services/stored_user_notifier.h"
#include "support/await_task.h"
#include "support/scriptable_server.h"
#include "support/temp_stores.h"
#include "utils/citation_resolver.h"

#include <QtTest>
#include <memory>

using namespace kelvora;

// Cited articles checked against the law library: which law a title as written is, how much
// of the text is that title, which articles exist, and what the session's cache of the library
// asks the server.
class TestCitationResolver : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void statuses_data();
    void statuses();
    void markedStretches();
    void serverListHelpsOnlyWithTheLibrary();
    void catalogCachesPerSession();
    void notesReadFromTheArticlePage_data();
    void notesReadFromTheArticlePage();
    void libraryFailureLeavesCitationsNotChecked_data();
    void libraryFailureLeavesCitationsNotChecked();

private:
    // Parented to the test object but deleted in cleanup(), since that object outlives each row;
    // otherwise old servers would pile up until the end.
    ScriptableServer *_server = nullptr;
    std::unique_ptr<TempStores> _stores;
};

namespace {

using Status = CitationStatus;

// Laws 1 and 2 begin with the same two words, so a title cut down to those fits both. Law 4's
// title ends in the very word that sets law 3 apart, so matching on that word alone would confuse
// them.
QList<LibraryLaw> laws() {
    return {{1, QStringLiteral("قانون نمونه قراردادها و تعهدات (متن آزمایشی)"), {}, {}},
            {2, QStringLiteral("قانون نمونه اجاره و املاک (متن آزمایشی)"), {}, {}},
            {3, QStringLiteral("قانون مدنی"), {}, {}},
            {4, QStringLiteral("قانون آیین دادرسی مدنی"), {}, {}}};
}

// The id is built from both numbers: article 12 of law 1 is 1012. Ids stay distinct across laws as
// long as count is below 1000.
QList<LibraryArticle> articlesOf(qint64 lawId, int count) {
    QList<LibraryArticle> list;
    for (int n = 1; n <= count; ++n)
        list.append({lawId * 1000 + n, lawId, QString(), QString::number(n)});
    return list;
}

// The list lengths decide the outcomes: law 2 ends at article 30 and law 3 at 20, so 35 and 21 are
// missing there.
QHash<qint64, QList<LibraryArticle>> allArticles() {
    return {{1, articlesOf(1, 40)},
            {2, articlesOf(2, 30)},
            {3, articlesOf(3, 20)},
            {4, articlesOf(4, 20)}};
}

// The notes of some articles of the civil law as the library numbers them; article 3008 has
// notes the library was not asked for.
QHash<qint64, QStringList> someNotes() {
    // An empty list and a missing key mean different things: 3006 is known to have no notes, so a
    // cited note is refused, while for 3008 nothing is known and the article alone decides. The
    // names mix Latin and Persian digits, a bare word and bare numbers, to show that these forms
    // are read alike.
    return {{3005, {QStringLiteral("تبصره 1"), QStringLiteral("تبصره ۲")}},
            {3006, {}},
            {3007, {QStringLiteral("تبصره")}},
            {3009, {QStringLiteral("1"), QStringLiteral("2 مکرر")}}};
}

QByteArray envelope(const QByteArray &data) {
    return R"({"isSuccess":true,"data":)" + data + "}";
}

QByteArray lawsJson() {
    return envelope(R"([{"id":3,"title":"قانون مدنی"},{"id":4,"title":"قانون آیین دادرسی مدنی"}])");
}

// The list holds article 10 only, with id 3010 for law 3; any other number counts as missing.
QByteArray articlesJson(int lawId) {
    return envelope(QStringLiteral(R"([{"id":%1,"lawId":%2,"number":"10"}])")
                        .arg(lawId * 1000 + 10)
                        .arg(lawId)
                        .toUtf8());
}

QString statusName(Status s) {
    switch (s) {
    case Status::verified:
        return QStringLiteral("verified");
    case Status::noSuchArticle:
        return QStringLiteral("no-article");
    case Status::noSuchNote:
        return QStringLiteral("no-note");
    case Status::lawNotFound:
        return QStringLiteral("no-law");
    case Status::notChecked:
        return QStringLiteral("not-checked");
    }
    return {};
}

// "number:status" for every article of every citation, in order.
QStringList outcome(const QList<ResolvedCitation> &resolved) {
    // A citation of several articles adds one entry for each: a range from 19 to 21 gives three.
    QStringList out;
    for (const ResolvedCitation &r : resolved) {
        for (const ResolvedArticle &a : r.articles)
            out.append(a.number + u':' + statusName(a.status));
    }
    return out;
}

} // namespace

// Qt Test runs this before each data row, not once per test function. The server is started before
// its base URL is read, and the catalogue is cleared last, after the session and the stored user
// have changed.
void TestCitationResolver::init() {
    _stores = std::make_unique<TempStores>();
    _server = new ScriptableServer(this);
    QVERIFY(_server->start());
    RemoteAppConfig::instance().baseUrl = _server->baseUrl() + "/api";
    AuthSessionService::instance().reset();
    UserInfoModel user;
    user.token = QStringLiteral("tok");
    awaitTask(UserStorageService().saveUser(user));
    LawCatalog::instance().clear();
}

void TestCitationResolver::cleanup() {
    // The override is set through a static call and would outlast the test: the 300 ms of the
    // library failure test would otherwise also bind the requests of later ones.
    ApiServiceBase::setDeadlineOverrideForTesting(std::nullopt);
    LawCatalog::instance().clear();
    delete _server;
    _server = nullptr;
    _stores.reset();
}

void TestCitationResolver::statuses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    auto row = [](const char *name, const QString &text, const QStringList &expected) {
        QTest::newRow(name) << text << expected;
    };
    row("verified in running text",
        QStringLiteral(
            "مهم‌ترین مستند، ماده 12 قانون نمونه قراردادها و تعهدات (متن آزمایشی) است."),
        {QStringLiteral("12:verified")});
    // The cited title lacks the library's closing bracketed words and ends in the Arabic kaf where
    // the library has the Persian one; it still has to match law 2.
    row("cut title with arabic letters", QStringLiteral("ماده ۳ قانون نمونه اجاره و املاك است"),
        {QStringLiteral("3:verified")});
    row("no such article", QStringLiteral("ماده ۹۹۹ قانون مدنی را ببینید"),
        {QStringLiteral("999:no-article")});
    row("unknown law", QStringLiteral("ماده ۵ قانون ثبت اسناد و املاک کشور"),
        {QStringLiteral("5:no-law")});
    // Each number is checked on its own: law 3 has 20 articles, so 21 fails without spoiling 19
    // and 20.
    row("range partly beyond the law", QStringLiteral("مواد ۱۹ تا ۲۱ قانون مدنی"),
        {QStringLiteral("19:verified"), QStringLiteral("20:verified"),
         QStringLiteral("21:no-article")});
    // The second citation names no law and the third says "the same law"; both take law 4 from the
    // first.
    row("same law and law left out",
        QStringLiteral("ماده ۲ قانون آیین دادرسی مدنی است. ماده ۳ نیز. و ماده ۴ همان قانون."),
        {QStringLiteral("2:verified"), QStringLiteral("3:verified"), QStringLiteral("4:verified")});
    row("a note of an article", QStringLiteral("تبصره ۱ ماده ۵ قانون مدنی"),
        {QStringLiteral("5:verified")});
    row("note digits of either kind", QStringLiteral("تبصره 2 ماده ۵ قانون مدنی"),
        {QStringLiteral("5:verified")});
    row("no such note", QStringLiteral("تبصره ۳ ماده ۵ قانون مدنی"), {QStringLiteral("5:no-note")});
    row("a note of an article with none", QStringLiteral("تبصره ۱ ماده ۶ قانون مدنی"),
        {QStringLiteral("6:no-note")});
    // A single unnumbered note counts as note 1, so note 2 in the next row is refused.
    row("the one note, not numbered", QStringLiteral("تبصره ۱ ماده ۷ قانون مدنی"),
        {QStringLiteral("7:verified")});
    row("a second note of one not numbered", QStringLiteral("تبصره ۲ ماده ۷ قانون مدنی"),
        {QStringLiteral("7:no-note")});
    row("notes not read: the article decides", QStringLiteral("تبصره ۹ ماده ۸ قانون مدنی"),
        {QStringLiteral("8:verified")});
    row("a note of a missing article", QStringLiteral("تبصره ۱ ماده ۹۹ قانون مدنی"),
        {QStringLiteral("99:no-article")});
    // The status belongs to the citation, not to the article: the missing note 3 is refused while
    // article 9 itself is verified in the same text.
    row("the article itself, beside a missing note",
        QStringLiteral("تبصره ۳ ماده ۹ قانون مدنی و ماده ۹ همان قانون"),
        {QStringLiteral("9:no-note"), QStringLiteral("9:verified")});
    row("only the word law", QStringLiteral("ماده ۵ قانون، چنین است"),
        {QStringLiteral("5:no-law")});
}

void TestCitationResolver::statuses() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    const CitationResolver resolver(laws(), allArticles(), {}, someNotes());
    QCOMPARE(outcome(resolver.resolve(recognizeCitations(text))), expected);
}

void TestCitationResolver::markedStretches() {
    const QString text = QStringLiteral(
        "مستند، ماده 12 قانون نمونه قراردادها و تعهدات (متن آزمایشی) است که "
        "مقرر می‌کند؛ و مواد ۲ و ۳ قانون مدنی که. ماده ۷ قانون ساختگی است که.");
    const CitationResolver resolver(laws(), allArticles());
    const QList<ResolvedCitation> resolved = resolver.resolve(recognizeCitations(text));
    QCOMPARE(resolved.size(), 3);
    // start and length are offsets into the text that was recognised, so the marked words have to
    // be cut from that same string.
    auto marked = [&](const ResolvedArticle &a) {
        return text.mid(a.start, a.length);
    };
    // The mark stops where the library's title stops.
    QCOMPARE(marked(resolved[0].articles[0]),
             QStringLiteral("ماده 12 قانون نمونه قراردادها و تعهدات (متن آزمایشی)"));
    QCOMPARE(resolved[0].articles[0].articleId, 1012);
    QCOMPARE(resolved[0].lawId, 1);
    // The stretch is shared out: the opening word goes with the first number, the title with the
    // last, and the "and" between them belongs to neither.
    QCOMPARE(marked(resolved[1].articles[0]), QStringLiteral("مواد ۲"));
    QCOMPARE(marked(resolved[1].articles[1]), QStringLiteral("۳ قانون مدنی"));
    // An unknown title is marked up to the first word no title has.
    QCOMPARE(marked(resolved[2].articles[0]), QStringLiteral("ماده ۷ قانون ساختگی"));
    QCOMPARE(resolved[2].articles[0].status, Status::lawNotFound);
}

void TestCitationResolver::serverListHelpsOnlyWithTheLibrary() {
    // "نمونه" alone fits two laws; the server's list names law 2, and the library has the
    // article there. A listed article the library lacks stays not found.
    const QString text = QStringLiteral("ماده ۳ قانون نمونه و ماده ۳۵ قانون نمونه");
    const QList<ServerCitation> server =
        ServerCitation::listFromText(QStringLiteral(R"([{"articleId":2003,"lawId":2,
            "lawTitle":"x","articleNumber":"3"},{"articleId":9,"lawId":77,"articleNumber":"3"}])"));
    QCOMPARE(server.size(), 2);
    QCOMPARE(outcome(CitationResolver(laws(), allArticles()).resolve(recognizeCitations(text))),
             (QStringList{QStringLiteral("3:no-law"), QStringLiteral("35:no-law")}));
    // The list has no entry for 35, yet its law is now settled. Law 1 has 40 articles and would
    // hold it, so "no-article" shows that law 2, with its 30, was chosen.
    QCOMPARE(
        outcome(CitationResolver(laws(), allArticles(), server).resolve(recognizeCitations(text))),
        (QStringList{QStringLiteral("3:verified"), QStringLiteral("35:no-article")}));
    QVERIFY(ServerCitation::listFromText(QStringLiteral("{not json")).isEmpty());
    QVERIFY(ServerCitation::listFromText(std::nullopt).isEmpty());
}

void TestCitationResolver::catalogCachesPerSession() {
    _server->on(QStringLiteral("/api/LawLibrary/laws"),
                [](const RecordedRequest &) { return ScriptedResponse::json(200, lawsJson()); });
    _server->on(QStringLiteral("/api/LawLibrary/laws/3/articles"), [](const RecordedRequest &) {
        return ScriptedResponse::json(200, articlesJson(3));
    });
    const QList<Citation> citations =
        recognizeCitations(QStringLiteral("ماده ۱۰ قانون مدنی و ماده ۱۱ قانون مدنی"));
    std::shared_ptr<CitationResolver> resolver = awaitTask(CitationResolver::load(citations, {}));
    QCOMPARE(outcome(resolver->resolve(citations)),
             (QStringList{QStringLiteral("10:verified"), QStringLiteral("11:no-article")}));
    // Only the law the answer names had its articles read, each list once.
    QCOMPARE(_server->requestCount(), 2);
    QCOMPARE(_server->requests()[1].path, QStringLiteral("/api/LawLibrary/laws/3/articles"));
    resolver = awaitTask(CitationResolver::load(citations, {}));
    QCOMPARE(_server->requestCount(), 2);
    // Answered from the cache, which still holds both lists afterwards.
    QCOMPARE(outcome(resolver->resolve(citations)),
             (QStringList{QStringLiteral("10:verified"), QStringLiteral("11:no-article")}));
    awaitTask(CitationResolver::load(citations, {}));
    // value_or() turns a missing cache into an empty list, so the size comparison fails instead of
    // an empty optional being read.
    QCOMPARE(LawCatalog::instance().cachedLaws().value_or(QList<LibraryLaw>()).size(), 2);
    QCOMPARE(LawCatalog::instance().cachedArticles(3).value_or(QList<LibraryArticle>()).size(), 1);
    // Another user's session reads the library again.
    StoredUserNotifier::instance().notifyChanged();
    // Checked straight after the call, with no waiting in between: the cache has to be dropped at
    // once. The next load then asks for both lists again, which takes the count from 2 to 4.
    QVERIFY(!LawCatalog::instance().cachedLaws());
    awaitTask(CitationResolver::load(citations, {}));
    QCOMPARE(_server->requestCount(), 4);
}

void TestCitationResolver::notesReadFromTheArticlePage_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("expected");
    // In order: note 1 is on the page, note 2 is not, and the third citation names no note.
    QTest::newRow("read") << 200
                          << QStringList{QStringLiteral("10:verified"),
                                         QStringLiteral("10:no-note"),
                                         QStringLiteral("10:verified")};
    // The article's page failing leaves its notes checked at the article's level.
    QTest::newRow("failed") << 500
                            << QStringList{QStringLiteral("10:verified"),
                                           QStringLiteral("10:verified"),
                                           QStringLiteral("10:verified")};
}

void TestCitationResolver::notesReadFromTheArticlePage() {
    QFETCH(int, status);
    QFETCH(QStringList, expected);
    _server->on(QStringLiteral("/api/LawLibrary/laws"),
                [](const RecordedRequest &) { return ScriptedResponse::json(200, lawsJson()); });
    _server->on(QStringLiteral("/api/LawLibrary/laws/3/articles"), [](const RecordedRequest &) {
        return ScriptedResponse::json(200, articlesJson(3));
    });
    // The status is captured by value, as the handler runs later, while load() is awaited.
    _server->on(QStringLiteral("/api/LawLibrary/articles/3010"), [status](const RecordedRequest &) {
        if (status != 200)
            return ScriptedResponse::json(status, R"({"isSuccess":false})");
        return ScriptedResponse::json(200, envelope(R"({"law":{"id":3,"title":"قانون مدنی"},
            "article":{"id":3010,"number":"10","content":"متن"},
            "notes":[{"id":1,"number":"تبصره 1","content":"یک"}]})"));
    });
    const QList<Citation> citations = recognizeCitations(
        QStringLiteral("تبصره ۱ ماده ۱۰ قانون مدنی، تبصره ۲ ماده ۱۰ همان قانون و ماده ۱۰ همان "
                       "قانون"));
    std::shared_ptr<CitationResolver> resolver = awaitTask(CitationResolver::load(citations, {}));
    QCOMPARE(outcome(resolver->resolve(citations)), expected);
    // The laws, the one list and the one article's page; a second answer asks again only for
    // what failed.
    QCOMPARE(_server->requestCount(), 3);
    QCOMPARE(_server->requests()[2].path, QStringLiteral("/api/LawLibrary/articles/3010"));
    awaitTask(CitationResolver::load(citations, {}));
    QCOMPARE(_server->requestCount(), status == 200 ? 3 : 4);
    // A citation of the article alone reads no notes.
    const QList<Citation> plain = recognizeCitations(QStringLiteral("ماده ۱۰ قانون مدنی"));
    // Without this the load would need no new request, and the last one recorded would still be
    // the article page from before.
    LawCatalog::instance().clear();
    awaitTask(CitationResolver::load(plain, {}));
    QCOMPARE(_server->requests().back().path, QStringLiteral("/api/LawLibrary/laws/3/articles"));
}

void TestCitationResolver::libraryFailureLeavesCitationsNotChecked_data() {
    QTest::addColumn<QString>("failing");
    QTest::addColumn<bool>("timeOut");
    QTest::newRow("law list error") << QStringLiteral("/api/LawLibrary/laws") << false;
    QTest::newRow("law list time-out") << QStringLiteral("/api/LawLibrary/laws") << true;
    QTest::newRow("article list error")
        << QStringLiteral("/api/LawLibrary/laws/3/articles") << false;
}

void TestCitationResolver::libraryFailureLeavesCitationsNotChecked() {
    QFETCH(QString, failing);
    QFETCH(bool, timeOut);
    ApiServiceBase::setDeadlineOverrideForTesting(std::chrono::milliseconds(300));
    _server->on(QStringLiteral("/api/LawLibrary/laws"),
                [](const RecordedRequest &) { return ScriptedResponse::json(200, lawsJson()); });
    _server->on(QStringLiteral("/api/LawLibrary/laws/3/articles"), [](const RecordedRequest &) {
        return ScriptedResponse::json(200, articlesJson(3));
    });
    // Set after the two good answers and for the path of one of them, so it has to take that
    // answer's place.
    _server->on(failing, [timeOut](const RecordedRequest &) {
        ScriptedResponse r = ScriptedResponse::json(500, R"({"isSuccess":false})");
        // The late answer is a good one with status 200, so only the 300 ms deadline can turn it
        // into a failure.
        if (timeOut)
            r = {200, lawsJson(), {}, 3000};
        return r;
    });
    const QList<Citation> citations = recognizeCitations(QStringLiteral("ماده ۱۰ قانون مدنی"));
    std::shared_ptr<CitationResolver> resolver = awaitTask(CitationResolver::load(citations, {}));
    // Not "no-law" or "no-article": either would claim something about a library that could not be
    // read.
    QCOMPARE(outcome(resolver->resolve(citations)), QStringList{QStringLiteral("10:not-checked")});
    // Nothing failed is kept: the next answer asks again.
    QVERIFY(!LawCatalog::instance().cachedArticles(3) || !LawCatalog::instance().cachedLaws());
}

QTEST_MAIN(TestCitationResolver)
#include "tst_citation_resolver.moc"
