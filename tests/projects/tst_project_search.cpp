/*
 * Checks the project search without a GUI: how text is normalized, how a query scores against a
 * list of fields, and how a list of projects becomes a match count and ranked suggestions. The
 * tests of the whole search first give their projects to reset, then pass search the rows that may
 * take part and a query already in normalized form. A hit carries a row rather than a project, so
 * titles are looked up in the list that was given to reset. Lower scores rank first.
 */
#include "utils/project_search.h"

#include <QtTest>

using namespace kelvora;

namespace {

// Status and creation time are the same for all projects, so only id, title and client can make
// their scores differ.
ProjectModel project(qint64 id, const QString &title, const QString &client = {}) {
    ProjectModel p;
    p.id = id;
    p.title = title;
    p.status = QStringLiteral("new");
    p.createdAt = QDateTime(QDate(2024, 3, 20), QTime(9, 0), Qt::LocalTime);
    // Without a client the field keeps its default instead of being set to an empty string.
    if (!client.isEmpty())
        p.clientName = client;
    return p;
}

QList<int> allRows(int count) {
    QList<int> rows;
    for (int i = 0; i < count; ++i)
        rows.append(i);
    return rows;
}

QStringList titlesOf(const ProjectSearch::Result &result, const QList<ProjectModel> &projects) {
    QStringList titles;
    for (const ProjectSearch::Hit &hit : result.suggestions)
        titles.append(projects[hit.row].title);
    return titles;
}

} // namespace

class TestProjectSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void normalizeSearch_data();
    void normalizeSearch();
    void searchScore_data();
    void searchScore();
    void earlierMatchRanksFirst();
    void equalScoresOrderByTitleCodeUnits();
    void countsAllMatchesButSuggestsSix();
    void onlyFilteredRowsTakePart();
    void blankQueryMatchesNothing();
};

void TestProjectSearch::normalizeSearch_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("trim and lower") << "  Foo BAR "
                                    << "foo bar";
    QTest::newRow("runs of spaces") << "a    b\t\tc\n\nd"
                                    << "a b c d";
    // QString::simplified() would not be enough here: QChar::isSpace() is false for U+FEFF, yet it
    // has to become a space.
    QTest::newRow("no-break space and BOM")
        << QString::fromUtf8("a\u00A0\u00A0b\uFEFFc") << "a b c";
    QTest::newRow("only blanks") << " \t \n "
                                 << "";
    QTest::newRow("persian untouched")
        << QStringLiteral(" پرونده   ملکی ") << QStringLiteral("پرونده ملکی");
}

void TestProjectSearch::normalizeSearch() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(ProjectSearch::normalizeSearch(input), expected);
}

void TestProjectSearch::searchScore_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("score");
    const QString forty = QStringLiteral("abcXY") + QString(35, u'q'); // 40 long, "xy" at 3
    const QString ninety = QStringLiteral("xy") + QString(88, u'q');   // 90 long, "xy" at 0
    // The expected scores fit match position times 100 plus field length: 3 * 100 + 40 = 340.
    QTest::newRow("index 3 of 40") << QStringList{forty.toLower()} << "xy" << 340;
    // 0 * 100 + 90 = 90, so an early match in a long field beats a later one in a short field.
    QTest::newRow("index 0 of 90") << QStringList{ninety} << "xy" << 90;
    // No match gives 1 << 30, a value far above the real scores here, so it loses when the
    // smallest is taken.
    QTest::newRow("no match") << QStringList{QStringLiteral("abc")} << "xy" << (1 << 30);
    // An empty query is found at index 0 even in an empty string, so without the skip this would
    // score 0, the best possible.
    QTest::newRow("empty field skipped") << QStringList{QString()} << "" << (1 << 30);
    // The first field gives 4 * 100 + 6 = 406, the second 0 * 100 + 10 = 10.
    QTest::newRow("smallest field wins")
        << QStringList{QStringLiteral("qqqqxy"), QStringLiteral("xyqqqqqqqq")} << "xy" << 10;
}

void TestProjectSearch::searchScore() {
    QFETCH(QStringList, fields);
    QFETCH(QString, query);
    QFETCH(int, score);
    QCOMPARE(ProjectSearch::searchScore(fields, query), score);
}

void TestProjectSearch::earlierMatchRanksFirst() {
    // Same id width and title length, the query sits in the title of one and the client of
    // the other: the title match comes first in the searchable text, so scores lower.
    const QList<ProjectModel> projects = {
        project(11, QStringLiteral("Lease dispute"), QStringLiteral("Zamani")),
        project(12, QStringLiteral("Zamani estate"), QStringLiteral("Karimi")),
    };
    ProjectSearch search;
    search.reset(projects);
    const auto result = search.search(allRows(2), QStringLiteral("zamani"));
    QCOMPARE(result.matchCount, 2);
    // List order and title order would both put "Lease dispute" first, so only the score can
    // produce this result.
    QCOMPARE(titlesOf(result, projects),
             (QStringList{QStringLiteral("Zamani estate"), QStringLiteral("Lease dispute")}));
    QVERIFY(result.suggestions[0].score < result.suggestions[1].score);
}

void TestProjectSearch::equalScoresOrderByTitleCodeUnits() {
    // Identical layouts and lengths, so identical scores; "B" (0x42) sorts before "a" (0x61)
    // in code units although a locale-aware comparison would put "alef" first.
    const QList<ProjectModel> projects = {
        project(21, QStringLiteral("beta"), QStringLiteral("common")),
        project(22, QStringLiteral("alef"), QStringLiteral("common")),
        project(23, QStringLiteral("Beta"), QStringLiteral("common")),
    };
    ProjectSearch search;
    search.reset(projects);
    const auto result = search.search(allRows(3), QStringLiteral("common"));
    // "beta" (0x62) comes last although it is first in the list, so the tie is not left in list
    // order.
    QCOMPARE(titlesOf(result, projects),
             (QStringList{QStringLiteral("Beta"), QStringLiteral("alef"), QStringLiteral("beta")}));
}

void TestProjectSearch::countsAllMatchesButSuggestsSix() {
    QList<ProjectModel> projects;
    // Ids of two digits and titles of equal length keep the eight scores equal, which leaves the
    // order to the titles and puts "case 0" first.
    for (int i = 0; i < 8; ++i)
        projects.append(project(30 + i, QStringLiteral("case %1").arg(i)));
    projects.append(project(40, QStringLiteral("other")));
    ProjectSearch search;
    search.reset(projects);
    const auto result = search.search(allRows(int(projects.size())), QStringLiteral("case"));
    // The count covers matches beyond the six that are suggested.
    QCOMPARE(result.matchCount, 8);
    QCOMPARE(result.suggestions.size(), 6);
    QCOMPARE(titlesOf(result, projects).first(), QStringLiteral("case 0"));
}

void TestProjectSearch::onlyFilteredRowsTakePart() {
    const QList<ProjectModel> projects = {project(51, QStringLiteral("alpha")),
                                          project(52, QStringLiteral("alpha two"))};
    ProjectSearch search;
    search.reset(projects);
    // Row 0 contains the query too, so a count of 1 shows that rows not passed in are left out.
    const auto result = search.search({1}, QStringLiteral("alpha"));
    QCOMPARE(result.matchCount, 1);
    QCOMPARE(result.suggestions.size(), 1);
    // The row is the index in the full list, not position 0 among the rows passed in.
    QCOMPARE(result.suggestions[0].row, 1);
}

void TestProjectSearch::blankQueryMatchesNothing() {
    ProjectSearch search;
    search.reset({project(61, QStringLiteral("x"))});
    // The blanks normalize to an empty query, which every text contains, so search has to treat it
    // as matching nothing.
    const auto result = search.search({0}, ProjectSearch::normalizeSearch(QStringLiteral("   ")));
    QCOMPARE(result.matchCount, 0);
    QVERIFY(result.suggestions.isEmpty());
}

QTEST_GUILESS_MAIN(TestProjectSearch)
#include "tst_project_search.moc"
