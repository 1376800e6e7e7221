/*
 * Checks how the law library cleans typed text, labels articles and their sources, and turns JSON
 * into records. The text rules are functions whose return value is compared with an expected one;
 * QtTest runs each test that has a _data method once per row added there. The reading tests parse
 * a JSON literal and look at single fields, and malformed input has to raise FormatError. The
 * tests share no state, so they can run in any order.
 */
#include "models/library_article_detail.h"
#include "models/library_text_search_result.h"
#include "models/library_text_utils.h"
#include "utils/api_errors.h"

#include <QtTest>

using namespace kelvora;

// The library's readers and text rules.
class TestLibraryRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void normalize_data();
    void normalize();
    void sourceLabel_data();
    void sourceLabel();
    void articleLabel();
    void articleReading();
    void detailReading();
    void detailFailures_data();
    void detailFailures();
    void searchResultReading();
};

void TestLibraryRecords::normalize_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // Persian digits (۱۲۳) and Arabic-Indic digits (٤٥) are different code points, and both must
    // become ASCII. The non-joiner and the two spaces after it shrink to one space, as do the tab
    // and newline, and the outer blanks go.
    QTest::newRow("digits, zwnj, blanks")
        << QStringLiteral("  ماده\u200c  ۱۲۳\t\n٤٥ ") << QStringLiteral("ماده 123 45");
    // Arabic and Persian keyboards give different code points for letters that look alike, so both
    // spellings must end in the Persian form to match each other.
    QTest::newRow("arabic yeh and kaf")
        << QStringLiteral("قانون مدني كار") << QStringLiteral("قانون مدنی کار");
    QTest::newRow("alef maksura") << QStringLiteral("على") << QStringLiteral("علی");
    QTest::newRow("zwnj inside a word splits it")
        << QStringLiteral("می\u200cشود") << QStringLiteral("می شود");
    QTest::newRow("case kept") << QStringLiteral("Civil  CODE") << QStringLiteral("Civil CODE");
    // The no-break space counts as a blank too. QString compares null and empty as equal, so this
    // row accepts either as the result.
    QTest::newRow("only blanks") << QStringLiteral(" \u200c\u00a0 ") << QString();
}

void TestLibraryRecords::normalize() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(normalizeLawSearch(input), expected);
}

void TestLibraryRecords::sourceLabel_data() {
    QTest::addColumn<std::optional<QString>>("type");
    QTest::addColumn<std::optional<QString>>("label");
    // Wraps a UTF-16 literal as a present value, so that the rows below can tell an empty text
    // from no value at all.
    const auto some = [](const char16_t *text) {
        return std::optional<QString>(QString::fromUtf16(text));
    };
    QTest::newRow("amended") << some(u"amended") << some(u"اصلاحی");
    QTest::newRow("added") << some(u"added") << some(u"الحاقی");
    QTest::newRow("cancelled") << some(u"cancelled") << some(u"لغو شده");
    // The type is matched without regard to letter case or outer blanks.
    QTest::newRow("capital and blanks") << some(u"  Repealed ") << some(u"نسخ شده");
    QTest::newRow("annulled") << some(u"ANNULLED") << some(u"ابطال شده");
    // An unknown type gives no label, rather than an empty one or the type itself; an empty type
    // and a missing one do the same.
    QTest::newRow("unknown") << some(u"original") << std::optional<QString>();
    QTest::newRow("empty") << some(u"") << std::optional<QString>();
    QTest::newRow("none") << std::optional<QString>() << std::optional<QString>();
}

void TestLibraryRecords::sourceLabel() {
    QFETCH(std::optional<QString>, type);
    QFETCH(std::optional<QString>, label);
    QCOMPARE(librarySourceLabel(type), label);
}

void TestLibraryRecords::articleLabel() {
    QCOMPARE(libraryArticleLabel(QStringLiteral("12")), QStringLiteral("ماده 12"));
    // A number that already begins with the word for article is returned unchanged. The word is
    // not doubled, and the Persian digits stay as they are, unlike in normalizeLawSearch.
    QCOMPARE(libraryArticleLabel(QStringLiteral("ماده ۱۲ مکرر")), QStringLiteral("ماده ۱۲ مکرر"));
}

// Covers the lenient side of reading (3.0 as an id, a number as a title, a missing number) and
// then the two cases that must fail.
void TestLibraryRecords::articleReading() {
    const LibraryArticle article = LibraryArticle::fromJson(
        Json::parse(R"({"id":3.0,"lawId":1,"lawTitle":7,"title":null,"sourceType":"added"})"));
    QCOMPARE(article.id, 3);
    QCOMPARE(article.lawId, 1);
    // A JSON number is accepted where a text is expected and becomes its digits. The reverse does
    // not hold: the last check below refuses "3" as an id.
    QCOMPARE(article.lawTitle, QStringLiteral("7"));
    // The key is absent here and reads as an empty text, while the optional title below stays
    // without a value.
    QCOMPARE(article.number, QString());
    QVERIFY(!article.title);
    QCOMPARE(article.sourceType, std::optional<QString>(QStringLiteral("added")));
    // Written back, it reads as the same record.
    QCOMPARE(LibraryArticle::fromJson(article.toJson()), article);
    // The dump is compared as text, so the order of the keys counts. It also fixes that an absent
    // title is written as null rather than left out, and that the id 3.0 comes back as 3.
    QCOMPARE(QString::fromStdString(article.toJson().dump()),
             QStringLiteral(R"({"id":3,"lawId":1,"lawTitle":"7","number":"","title":null,)"
                            R"("sourceType":"added"})"));

    // Both id and lawId are required: a missing lawId is an error, not zero.
    QVERIFY_THROWS_EXCEPTION(FormatError, LibraryArticle::fromJson(Json::parse(R"({"id":3})")));
    QVERIFY_THROWS_EXCEPTION(FormatError,
                             LibraryArticle::fromJson(Json::parse(R"({"id":"3","lawId":1})")));
}

// Reads one answer with most optional parts left out, then one with notes, to show which parts
// have defaults.
void TestLibraryRecords::detailReading() {
    const LibraryArticleDetail detail = LibraryArticleDetail::fromJson(Json::parse(R"({
        "law":{"id":1,"title":"قانون مدنی","approvalDate":"1307/02/18"},
        "article":{"id":10,"number":12,"title":"ماده ۱۲","content":"متن","sourceReference":null},
        "previousId":7.0})"));
    QCOMPARE(detail.law.title, QStringLiteral("قانون مدنی"));
    QCOMPARE(detail.law.approvalDate, std::optional<QString>(QStringLiteral("1307/02/18")));
    QVERIFY(!detail.law.lastAmendment);
    QCOMPARE(detail.article.number, QStringLiteral("12"));
    QCOMPARE(detail.article.content, QStringLiteral("متن"));
    QVERIFY(!detail.article.sourceReference);
    // No notes key means an empty list; a notes value of another type is refused in
    // detailFailures.
    QVERIFY(detail.notes.isEmpty());
    QCOMPARE(detail.previousId, std::optional<qint64>(7));
    QVERIFY(!detail.nextId);

    // The smallest accepted law and article hold an id alone. Unlike LibraryArticle, the article
    // inside a detail needs no lawId.
    const LibraryArticleDetail withNotes = LibraryArticleDetail::fromJson(Json::parse(R"({
        "law":{"id":1},"article":{"id":10},
        "notes":[{"id":11,"number":"1","title":""},{"id":12,"number":"2","content":"دو"}]})"));
    QCOMPARE(withNotes.notes.size(), 2);
    // An empty title is kept as a present, empty value, so it stays distinct from a null or
    // missing one.
    QCOMPARE(withNotes.notes[0].title, std::optional<QString>(QString()));
    QCOMPARE(withNotes.notes[1].content, QStringLiteral("دو"));
}

// Each row is well-formed JSON with one thing wrong, so the exception has to come from fromJson
// and not from the parser. Keep new rows to a single error, or they no longer show which rule
// refused them.
void TestLibraryRecords::detailFailures_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("law missing") << QByteArray(R"({"article":{"id":1}})");
    QTest::newRow("law not an object") << QByteArray(R"({"law":1,"article":{"id":1}})");
    QTest::newRow("article id missing") << QByteArray(R"({"law":{"id":1},"article":{}})");
    QTest::newRow("article id a text") << QByteArray(R"({"law":{"id":1},"article":{"id":"1"}})");
    QTest::newRow("notes not a list")
        << QByteArray(R"({"law":{"id":1},"article":{"id":1},"notes":{}})");
    QTest::newRow("note not an object")
        << QByteArray(R"({"law":{"id":1},"article":{"id":1},"notes":[3]})");
    QTest::newRow("nextId a text")
        << QByteArray(R"({"law":{"id":1},"article":{"id":1},"nextId":"4"})");
}

void TestLibraryRecords::detailFailures() {
    QFETCH(QByteArray, json);
    QVERIFY_THROWS_EXCEPTION(FormatError, LibraryArticleDetail::fromJson(Json::parse(json)));
}

void TestLibraryRecords::searchResultReading() {
    const LibraryTextSearchResult result = LibraryTextSearchResult::fromJson(Json::parse(R"({
        "page":2,"totalCount":7.0,"items":[
            {"article":{"id":1,"lawId":2},"excerpt":"x","matchedInNote":true},
            {"article":{"id":3,"lawId":2},"matchedInNote":"true"}]})"));
    QCOMPARE(result.page, 2);
    // The total is read from its own key and not counted from the items: 7 here against two items
    // on the page.
    QCOMPARE(result.totalCount, 7);
    QCOMPARE(result.items.size(), 2);
    QVERIFY(result.items[0].matchedInNote);
    QCOMPARE(result.items[0].excerpt, QStringLiteral("x"));
    // Only the JSON value true marks a note hit; a text saying so does not.
    QVERIFY(!result.items[1].matchedInNote);
    // A missing excerpt reads as an empty text and does not fail the item.
    QCOMPARE(result.items[1].excerpt, QString());

    // totalCount is required even when the list is empty, and an item without an article fails the
    // whole result instead of being skipped.
    QVERIFY_THROWS_EXCEPTION(
        FormatError, LibraryTextSearchResult::fromJson(Json::parse(R"({"page":1,"items":[]})")));
    QVERIFY_THROWS_EXCEPTION(FormatError, LibraryTextSearchResult::fromJson(Json::parse(
                                              R"({"page":1,"totalCount":1,"items":[{}]})")));
}

QTEST_GUILESS_MAIN(TestLibraryRecords)
#include "tst_library_records.moc"
