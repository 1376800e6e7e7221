/*
 * Checks how the palette turns a typed query into ranked sections of cases, articles and actions,
 * using one small set of Persian fixtures. Table-driven tests run whole queries through
 * rankPalette() and compare the key of the first result, or parse article references on their own
 * with ArticleQuery. Other tests drive PaletteIndex step by step, to see what it answers before a
 * law's articles are added and after the case list changes. The last test covers PaletteRecent,
 * which keeps chosen items in the stores, so it sets up TempStores first and waits for the user's
 * data to be cleared before it reads again.
 */
#include "features/palette/palette_ranking.h"
#include "features/palette/palette_recent.h"
#include "services/StorageServices/preference_store.h"
#include "services/StorageServices/user_storage_service.h"
#include "support/await_task.h"
#include "support/temp_stores.h"

#include <QtTest>

using namespace kelvora;

namespace {

ProjectModel project(qint64 id, const QString &title, const QString &client,
                     const QString &number = {}, const QString &court = {}) {
    ProjectModel p;
    p.id = id;
    p.title = title;
    p.status = QStringLiteral("New");
    // The creation time is the same for every case built here, so it cannot tell two of them apart
    // in a ranking.
    p.createdAt = QDateTime(QDate(2024, 3, 20), QTime(9, 0), Qt::LocalTime);
    p.clientName = client;
    // An omitted number or court leaves the field at its default instead of assigning an empty
    // string.
    if (!number.isEmpty())
        p.caseNumber = number;
    if (!court.isEmpty())
        p.courtName = court;
    return p;
}

LibraryLaw law(qint64 id, const QString &title) {
    LibraryLaw l;
    l.id = id;
    l.title = title;
    return l;
}

LibraryArticle article(qint64 id, qint64 lawId, const QString &lawTitle, const QString &number) {
    LibraryArticle a;
    a.id = id;
    a.lawId = lawId;
    a.lawTitle = lawTitle;
    a.number = number;
    return a;
}

// The word "مدنی" is in the first two titles, so typing it alone does not settle the law; "قانون"
// is in all three.
const QString civil = QStringLiteral("قانون مدنی");
const QString civilProcedure = QStringLiteral("قانون آیین دادرسی مدنی");
const QString labour = QStringLiteral("قانون کار");

// Tests pick these by position: cases()[1] is case 2, list[2] is case 3, and removing the last one
// drops case 4 with its client "کریمی". Keep the order when adding a case.
QList<ProjectModel> cases() {
    return {
        project(1, QStringLiteral("مطالبه وجه چک"), QStringLiteral("مریم احمدی"),
                QStringLiteral("1402-100200"), QStringLiteral("دادگاه عمومی حقوقی تهران")),
        project(2, QStringLiteral("طلاق توافقی"), QStringLiteral("علی رضایی"), {},
                QStringLiteral("دادگاه خانواده")),
        project(3, QStringLiteral("خلع ید"), QStringLiteral("شرکت بازرگانی نوین پارس"),
                QStringLiteral("9909-55"), QStringLiteral("شورای حل اختلاف")),
        // Holds "مدنی" in its court: the typed article must still come first.
        project(4, QStringLiteral("دعوای ملکی"), QStringLiteral("حسین کریمی"), {},
                QStringLiteral("دادگاه مدنی خاص")),
    };
}

QList<LibraryLaw> laws() {
    return {law(10, civil), law(11, civilProcedure), law(12, labour)};
}

// The three articles of law 10 must stay in front: lawWithoutCachedArticles() splits the list with
// mid(3) and mid(0, 3). Number 10 exists in all three laws, so a query for it is decided by the
// law's name alone.
QList<LibraryArticle> articles() {
    return {
        article(100, 10, civil, QStringLiteral("1")),
        article(109, 10, civil, QStringLiteral("10")),
        article(110, 10, civil, QStringLiteral("10 مکرر")),
        article(210, 11, civilProcedure, QStringLiteral("10")),
        article(310, 12, labour, QStringLiteral("10")),
    };
}

// "پرونده" starts the first title and comes later in the second. sectionsAndHeadings() relies on
// exactly these two holding it.
QList<PaletteAction> actions() {
    return {
        {QStringLiteral("new-case"), QStringLiteral("پرونده جدید"), {}},
        {QStringLiteral("section-1"), QStringLiteral("رفتن به پرونده‌ها"), {}},
        {QStringLiteral("toggle-theme"), QStringLiteral("تغییر پوسته"), {}},
        {QStringLiteral("sign-out"), QStringLiteral("خروج از حساب"), {}},
    };
}

// Turns a missing result into the word "nothing", so a data row can expect no result in the same
// column as a key, and a failed comparison prints readable text.
QString describe(const PaletteItem *item) {
    if (!item)
        return QStringLiteral("nothing");
    return item->key();
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". There is no shared state between the tests here: each builds its own lists or
// index.
class TestPaletteRanking : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstResult_data();
    void firstResult();
    void articleQueryForms_data();
    void articleQueryForms();
    void sectionsAndHeadings();
    void lawWithoutCachedArticles();
    void caseIndexFollowsTheLoadedList();
    void emptyQueryShowsRecentThenActions();
    void recentChoicesAreKept();
};

// The expected key is a kind and an id, not an article number: "ماده ۱۰ قانون مدنی" expects
// article:109, because 109 is the id of number 10 in law 10.
void TestPaletteRanking::firstResult_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("first");
    // Cases by client, title, case number and court, with the case list's rules.
    QTest::newRow("case by client") << QStringLiteral("رضایی") << QStringLiteral("case:2");
    // Leading, trailing and doubled spaces must not matter: the client is stored as "مریم احمدی"
    // with a single space.
    QTest::newRow("case by client, spaces")
        << QStringLiteral("  مریم   احمدی ") << QStringLiteral("case:1");
    QTest::newRow("case by title") << QStringLiteral("خلع") << QStringLiteral("case:3");
    // Part of a number is enough: "9909" finds the case numbered "9909-55".
    QTest::newRow("case by number") << QStringLiteral("9909") << QStringLiteral("case:3");
    QTest::newRow("case by court") << QStringLiteral("خانواده") << QStringLiteral("case:2");
    // Articles in the three forms, Persian and ASCII digits.
    QTest::newRow("full form, Persian digits")
        << QStringLiteral("ماده ۱۰ قانون مدنی") << QStringLiteral("article:109");
    QTest::newRow("full form, ASCII digits")
        << QStringLiteral("ماده 10 قانون مدنی") << QStringLiteral("article:109");
    // Two articles numbered 10 belong to laws whose titles hold "مدنی", 109 and 210. The first
    // must win, since "قانون مدنی" is the closer title.
    QTest::newRow("number then law, Persian")
        << QStringLiteral("۱۰ مدنی") << QStringLiteral("article:109");
    QTest::newRow("number then law, ASCII")
        << QStringLiteral("10 مدنی") << QStringLiteral("article:109");
    QTest::newRow("law then number, Persian")
        << QStringLiteral("مدنی ۱۰") << QStringLiteral("article:109");
    QTest::newRow("law then number, ASCII")
        << QStringLiteral("مدنی 10") << QStringLiteral("article:109");
    // The longer name settles it the other way: "آیین دادرسی" is not in the title of law 10, so
    // number 10 of law 11 is expected.
    QTest::newRow("another law") << QStringLiteral("۱۰ آیین دادرسی مدنی")
                                 << QStringLiteral("article:210");
    QTest::newRow("law then article word")
        << QStringLiteral("قانون کار ماده ۱۰") << QStringLiteral("article:310");
    // "مکرر" belongs to the article's number. Dropping it would give article 109, whose number is
    // plain "10".
    QTest::newRow("repeated article")
        << QStringLiteral("مدنی ۱۰ مکرر") << QStringLiteral("article:110");
    // The query ends in the Arabic yeh and the stored title in the Persian one. They are different
    // characters, so this row passes only if both are treated alike.
    QTest::newRow("Arabic yeh in the law")
        << QStringLiteral("ماده ۱ قانون مدني") << QStringLiteral("article:100");
    // Actions by their title.
    QTest::newRow("action") << QStringLiteral("پوسته") << QStringLiteral("action:toggle-theme");
    QTest::newRow("action over cases holding the word")
        << QStringLiteral("پرونده جدید") << QStringLiteral("action:new-case");
    QTest::newRow("action, upper and lower case")
        << QStringLiteral("خروج") << QStringLiteral("action:sign-out");
    // Nothing: an article the law does not have, an unknown law, a query nothing holds.
    QTest::newRow("no such article")
        << QStringLiteral("ماده ۹۹۹ قانون کار") << QStringLiteral("nothing");
    // Number 10 is in every law of the fixtures, but a law name that fits none of them must give
    // nothing, not the number from some other law.
    QTest::newRow("unknown law") << QStringLiteral("ماده ۱۰ قانون تجارت")
                                 << QStringLiteral("nothing");
    QTest::newRow("no match") << QStringLiteral("zzz") << QStringLiteral("nothing");
}

// Every row is ranked against all the fixtures at once, so it also checks that no item of another
// kind gets in front. The recent list is empty and plays no part.
void TestPaletteRanking::firstResult() {
    QFETCH(QString, query);
    QFETCH(QString, first);
    const PaletteResult result = rankPalette(query, cases(), laws(), articles(), actions(), {});
    QCOMPARE(describe(result.first()), first);
}

// An empty number marks a query that must not parse; articleQueryForms() takes the expectation
// from that column. Parsing needs no laws or articles, so a row may name a number the fixtures
// lack, such as 22.
void TestPaletteRanking::articleQueryForms_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("law");
    QTest::newRow("full") << QStringLiteral("ماده ۱۰ قانون مدنی") << QStringLiteral("10")
                          << QStringLiteral("قانون مدنی");
    // The article word is spelled here with a hamza above its last letter and must still be
    // recognised. The law part comes back as typed, so "قانون" appears in it only when the query
    // had it, as in the row above.
    QTest::newRow("ezafe") << QStringLiteral("مادهٔ ۲۲ مدنی") << QStringLiteral("22")
                           << QStringLiteral("مدنی");
    QTest::newRow("number first") << QStringLiteral("۱۰ مدنی") << QStringLiteral("10")
                                  << QStringLiteral("مدنی");
    QTest::newRow("number last") << QStringLiteral("آیین دادرسی ۱۰") << QStringLiteral("10")
                                 << QStringLiteral("آیین دادرسی");
    QTest::newRow("repeated first")
        << QStringLiteral("۱۲ مکرر مدنی") << QStringLiteral("12 مکرر") << QStringLiteral("مدنی");
    // Arabic-Indic digits are other characters than the Persian ones in the rows above; both come
    // out as ASCII, the form in which the article fixtures store their numbers.
    QTest::newRow("Arabic-Indic digits")
        << QStringLiteral("مدنی ١٠") << QStringLiteral("10") << QStringLiteral("مدنی");
    // Not article references.
    QTest::newRow("number alone") << QStringLiteral("ماده ۱۰") << QString() << QString();
    QTest::newRow("no number") << QStringLiteral("قانون مدنی") << QString() << QString();
    // A number with words on both sides leaves no single law name, so it is not a reference.
    QTest::newRow("number inside") << QStringLiteral("مدنی ۱۰ کار") << QString() << QString();
    QTest::newRow("empty") << QString() << QString() << QString();
}

void TestPaletteRanking::articleQueryForms() {
    QFETCH(QString, query);
    QFETCH(QString, number);
    QFETCH(QString, law);
    const std::optional<ArticleQuery> parsed = ArticleQuery::parse(query);
    QCOMPARE(parsed.has_value(), !number.isEmpty());
    // For a query that must not parse there is nothing more to compare, and the optional may not
    // be read when empty.
    if (parsed) {
        QCOMPARE(parsed->number, number);
        QCOMPARE(parsed->law, law);
    }
}

void TestPaletteRanking::sectionsAndHeadings() {
    // "مدنی ۱۰": the article first, then the case whose court holds "مدنی"; each under its
    // heading, and the article's title in Persian digits.
    PaletteResult result =
        rankPalette(QStringLiteral("مدنی"), cases(), laws(), articles(), actions(), {});
    // Without a number the query is no article reference, so the laws holding "مدنی" add no
    // section. The size is checked before indexing because a failed QCOMPARE leaves the test,
    // which keeps the next lines from reading past the end of an empty list.
    QCOMPARE(result.sections.size(), 1);
    QCOMPARE(result.sections[0].heading, PaletteIndex::caseHeading);
    QCOMPARE(result.sections[0].items[0].id, 4);

    result = rankPalette(QStringLiteral("مدنی ۱۰"), cases(), laws(), articles(), actions(), {});
    QCOMPARE(result.sections.size(), 1); // "مدنی ۱۰" is in no case's text
    QCOMPARE(result.sections[0].heading, PaletteIndex::articleHeading);
    QCOMPARE(result.sections[0].items[0].title, QStringLiteral("ماده ۱۰ قانون مدنی"));

    // "پرونده": the action whose title starts with it ranks above the cases, which hold it
    // nowhere, and above the action that holds it later in its title.
    result = rankPalette(QStringLiteral("پرونده"), cases(), laws(), articles(), actions(), {});
    QCOMPARE(result.sections.size(), 1);
    QCOMPARE(result.sections[0].heading, PaletteIndex::actionHeading);
    QCOMPARE(result.sections[0].items.size(), 2);
    QCOMPARE(result.sections[0].items[0].actionId, QStringLiteral("new-case"));

    // At most five cases, in the case list's order (the nearer and shorter match first).
    QList<ProjectModel> many;
    // Twelve cases with ids 100 to 111 all match by title, more than the limit; the client "x"
    // cannot match.
    for (int i = 0; i < 12; ++i)
        many.append(project(100 + i, QStringLiteral("چک %1").arg(i), QStringLiteral("x")));
    result = rankPalette(QStringLiteral("چک"), many, {}, {}, {}, {});
    QCOMPARE(result.itemCount(), PaletteIndex::caseLimit);
    // "چک 0" to "چک 9" are equally near and equally short, so the tie must go to the one that
    // comes first in the list, id 100.
    QCOMPARE(result.sections[0].items[0].id, 100);

    // A text search's hits: at most five, under their own heading, the excerpt on one line.
    QList<LibraryTextMatch> hits;
    for (int i = 0; i < 7; ++i)
        hits.append({article(500 + i, 10, civil, QString::number(i + 1)),
                     QStringLiteral("متن\nماده"), false});
    // Text hits are made into a section separately from rank(), from a list the caller already
    // has. Seven go in, so two must be dropped.
    const PaletteSection text = PaletteIndex::textSection(hits);
    QCOMPARE(text.heading, PaletteIndex::textHeading);
    QCOMPARE(text.items.size(), PaletteIndex::textHitLimit);
    QCOMPARE(text.items[0].kind, PaletteItem::Kind::textHit);
    QCOMPARE(text.items[0].subtitle, QStringLiteral("متن ماده"));
    // A text hit has the same form of key as the article it lies in, which lets both count as one
    // entry among the recent choices.
    QCOMPARE(text.items[0].key(), QStringLiteral("article:500"));
}

void TestPaletteRanking::lawWithoutCachedArticles() {
    // The law is known but none of its articles are cached: the result says which law to read.
    PaletteIndex index;
    // Laws and articles are added separately, so an index can know a law by name before it holds
    // its articles.
    index.setLaws(laws());
    index.addArticles(articles().mid(3)); // the other two laws only
    PaletteResult result = index.rank(QStringLiteral("۱۰ مدنی"));
    // Article 210 is indexed, has number 10 and belongs to a law whose title holds "مدنی", but it
    // must not stand in for the missing one of the better fitting law.
    QVERIFY(!result.first());
    // This 10 is the id of the law "قانون مدنی"; that the typed article number is also 10 is a
    // coincidence.
    QCOMPARE(result.lawWithoutArticles, std::optional<qint64>(10));
    // The same index is asked again after the articles are added, so rank() must not hold on to
    // its earlier answer.
    index.addArticles(articles().mid(0, 3));
    result = index.rank(QStringLiteral("۱۰ مدنی"));
    QCOMPARE(describe(result.first()), QStringLiteral("article:109"));
    QVERIFY(!result.lawWithoutArticles);
    // "مدنی" alone fits two laws equally ("قانون مدنی" exactly): the exact one is chosen.
    QCOMPARE(describe(index.rank(QStringLiteral("مدنی ۱")).first()), QStringLiteral("article:100"));
}

void TestPaletteRanking::caseIndexFollowsTheLoadedList() {
    // The same loaded list is indexed once; a list changed since is indexed again.
    QList<ProjectModel> list = cases();
    PaletteIndex first;
    first.setCases(list);
    QCOMPARE(describe(first.rank(QStringLiteral("خلع")).first()), QStringLiteral("case:3"));
    // Only a title changes; the ids and the number of cases stay the same, so a check on those
    // alone would miss it. Writing through the list detaches it from any copy sharing its data.
    list[2].title = QStringLiteral("تخلیه ملک");
    PaletteIndex second;
    second.setCases(list);
    QCOMPARE(describe(second.rank(QStringLiteral("تخلیه")).first()), QStringLiteral("case:3"));
    QCOMPARE(describe(second.rank(QStringLiteral("خلع")).first()), QStringLiteral("nothing"));
    // The index made earlier keeps answering for the list it was given.
    QCOMPARE(describe(first.rank(QStringLiteral("خلع")).first()), QStringLiteral("case:3"));
    list.removeLast();
    PaletteIndex third;
    third.setCases(list);
    QCOMPARE(third.caseCount(), 3);
    QCOMPARE(describe(third.rank(QStringLiteral("کریمی")).first()), QStringLiteral("nothing"));
}

void TestPaletteRanking::emptyQueryShowsRecentThenActions() {
    const PaletteItem recentCase = PaletteIndex::caseItem(cases()[1]);
    const PaletteItem recentArticle = PaletteIndex::articleItem(articles()[1]);
    // Its action id is not among actions(), so it stands for a remembered action that is no longer
    // offered.
    const PaletteItem goneAction{PaletteItem::Kind::action,
                                 0,
                                 QStringLiteral("ask-question"),
                                 QStringLiteral("پرسش درباره این پرونده"),
                                 {}};
    // A query of spaces counts as empty. The recent items are passed article first, and the
    // section must keep that order.
    const PaletteResult result = rankPalette(QStringLiteral("  "), cases(), laws(), articles(),
                                             actions(), {recentArticle, goneAction, recentCase});
    QCOMPARE(result.sections.size(), 2);
    QCOMPARE(result.sections[0].heading, PaletteIndex::recentHeading);
    // The action not on offer now (no case in view) is left out.
    QCOMPARE(result.sections[0].items, (QList<PaletteItem>{recentArticle, recentCase}));
    QCOMPARE(result.sections[1].heading, PaletteIndex::actionHeading);
    QCOMPARE(result.sections[1].items.size(), actions().size());
    // No recent choices: the actions alone.
    QCOMPARE(rankPalette({}, cases(), {}, {}, actions(), {}).sections.size(), 1);
}

void TestPaletteRanking::recentChoicesAreKept() {
    TempStores stores;
    QVERIFY(PaletteRecent::load().isEmpty());
    // The limit works out as 5 from the keys expected below, so ids 0 to 6 are remembered and 6,
    // 5, 4, 3, 2 remain, newest first.
    for (int i = 0; i < PaletteRecent::limit + 2; ++i)
        PaletteRecent::remember(PaletteIndex::caseItem(
            project(i, QStringLiteral("پرونده %1").arg(i), QStringLiteral("موکل"))));
    // Choosing case 3 again moves it to the front without a copy.
    PaletteRecent::remember(PaletteIndex::caseItem(project(3, QStringLiteral("پرونده 3"), {})));
    PaletteItem hit = PaletteIndex::articleItem(articles()[0]);
    // Made into a text hit by hand, so that storing it has to change its kind and drop its
    // excerpt.
    hit.kind = PaletteItem::Kind::textHit;
    hit.subtitle = QStringLiteral("متن");
    PaletteRecent::remember(hit);
    const QList<PaletteItem> recent = PaletteRecent::load();
    QStringList keys;
    for (const PaletteItem &item : recent)
        keys.append(item.key());
    // Choosing case 3 again gives 3, 6, 5, 4, 2; the article then goes in front and pushes out
    // case 2.
    QCOMPARE(keys, (QStringList{"article:100", "case:3", "case:6", "case:5", "case:4"}));
    // A text hit is kept as the article it opened.
    QCOMPARE(recent[0].kind, PaletteItem::Kind::article);
    QVERIFY(recent[0].subtitle.isEmpty());
    // Signing out takes them away: they name the user's cases.
    awaitTask(UserStorageService().clearUser());
    QVERIFY(PaletteRecent::load().isEmpty());
    // Puts a good record in place first; the damaged text is then written over it under the same
    // key.
    PaletteRecent::remember(PaletteIndex::caseItem(cases()[0]));
    // A damaged record is skipped, not fatal.
    PreferenceStore::instance().setString(PaletteRecent::storeKey, QStringLiteral("[\"{\",3]"));
    // The stored text is a valid array, but its entries are a string holding half an object and a
    // bare number. Neither can become an item, so the list is empty.
    QVERIFY(PaletteRecent::load().isEmpty());
}

// Runs with a QCoreApplication only, so code reached from these tests must not need widgets or a
// GUI application. The .moc include below is needed because the Q_OBJECT class is declared in this
// .cpp.
QTEST_GUILESS_MAIN(TestPaletteRanking)
#include "tst_palette_ranking.moc"
