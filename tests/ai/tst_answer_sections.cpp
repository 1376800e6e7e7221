/*
 * Feeds HTML answers and raw titles to AnswerSectionParser and compares what comes back with table
 * rows. parseSections turns the HTML into sections, splits them into a title list and a content
 * list, and hands the same sections to initialSectionIndex; normalizeTitle is checked on its own.
 * The expected index is a position in the parsed list, or -1 when no title matches. The rows share
 * no state, so a new case needs just a new row.
 */
#include "utils/answer_section_parser.h"

#include <QtTest>

using namespace kelvora;

class TestAnswerSections : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parseSections_data();
    void parseSections();
    void normalizeTitle_data();
    void normalizeTitle();
};

void TestAnswerSections::parseSections_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("contents");
    QTest::addColumn<int>("initial");

    // Text before the first heading belongs to no section. The blanks around the second title and
    // the line break before its heading are trimmed away.
    QTest::newRow("three headings, the second expanded")
        << QStringLiteral("<p>پیش از همه</p><h3>خلاصه</h3><p>a</p>\n<h3> تحلیل و استدلال </h3>"
                          "<p>b <strong>c</strong></p><ul><li>d</li></ul><h3>نتیجه</h3><p>e</p>")
        << QStringList{"خلاصه", "تحلیل و استدلال", "نتیجه"}
        << QStringList{"<p>a</p>", "<p>b <strong>c</strong></p><ul><li>d</li></ul>", "<p>e</p>"}
        << 1;
    // The non-joiners stay in the title, and the section is still found at index 1. A heading
    // followed at once by another gives an empty content, not a dropped section.
    QTest::newRow("heading with zero-width non-joiners")
        << QStringLiteral("<h3>الف</h3><h3>تحلیل\u200Cو\u200Cاستدلال</h3><p>x</p>")
        << QStringList{"الف", "تحلیل\u200Cو\u200Cاستدلال"} << QStringList{"", "<p>x</p>"} << 1;
    QTest::newRow("heading with doubled spaces and a line break")
        << QStringLiteral("<h3>تحلیل  و\n   استدلال</h3><p>x</p>")
        << QStringList{"تحلیل  و\n   استدلال"} << QStringList{"<p>x</p>"} << 0;
    // The first word of the expanded title is not enough for a match.
    QTest::newRow("no expanded heading") << QStringLiteral("<h3>تحلیل</h3><p>x</p>")
                                         << QStringList{"تحلیل"} << QStringList{"<p>x</p>"} << -1;
    QTest::newRow("no h3") << QStringLiteral("<h2>a</h2><p>b</p>") << QStringList() << QStringList()
                           << -1;
    QTest::newRow("blank h3 drops what follows it")
        << QStringLiteral("<p>intro</p><h3> &nbsp; </h3><p>lost</p><h3>T</h3><p>x</p>")
        << QStringList{"T"} << QStringList{"<p>x</p>"} << -1;
    QTest::newRow("only a blank h3")
        << QStringLiteral("<h3>\n</h3><p>x</p>") << QStringList() << QStringList() << -1;
    // A section ends with its heading's parent, so "tail" is not part of B, and "pre" is in
    // neither section.
    QTest::newRow("headings in different parents")
        << QStringLiteral("<div><h3>A</h3><p>a</p></div><section><p>pre</p><h3>B</h3>"
                          "<p>b</p></section><p>tail</p>")
        << QStringList{"A", "B"} << QStringList{"<p>a</p>", "<p>b</p>"} << -1;
    // A keeps the whole sibling with the heading inside it, and B is a section as well, so its
    // paragraph appears in both contents.
    QTest::newRow("a heading nested in a following sibling")
        << QStringLiteral("<h3>A</h3><div><h3>B</h3><p>b</p></div>") << QStringList{"A", "B"}
        << QStringList{"<div><h3>B</h3><p>b</p></div>", "<p>b</p>"} << -1;
    // Entities stay escaped, the attribute gains quotes, and the comment is dropped; the title
    // loses its inline markup.
    QTest::newRow("content written back as HTML")
        << QStringLiteral("<h3><b>T</b> x</h3> 1 &lt; 2 &amp; more<br/><a href=\"https://e.ir/"
                          "?a=1&amp;b=&quot;2&quot;\">l</a><!-- note --><img src=x>")
        << QStringList{"T x"}
        << QStringList{"1 &lt; 2 &amp; more<br><a href=\"https://e.ir/?a=1&amp;b=&quot;2&quot;\">"
                       "l</a><img src=\"x\">"}
        << -1;
}

void TestAnswerSections::parseSections() {
    QFETCH(QString, html);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, contents);
    QFETCH(int, initial);
    const QList<AnswerSection> sections = AnswerSectionParser::parseSections(html);
    QStringList seenTitles;
    QStringList seenContents;
    for (const AnswerSection &section : sections) {
        seenTitles << section.title;
        seenContents << section.content;
    }
    QCOMPARE(seenTitles, titles);
    QCOMPARE(seenContents, contents);
    QCOMPARE(AnswerSectionParser::initialSectionIndex(sections), initial);
}

void TestAnswerSections::normalizeTitle_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("plain") << QStringLiteral("تحلیل و استدلال")
                           << QStringLiteral("تحلیل و استدلال");
    // The two non-joiners between the words become one space, as does the run of blanks around the
    // tab.
    QTest::newRow("non-joiners and blanks around")
        << QStringLiteral(" \u200Cتحلیل\u200C\u200Cو \t استدلال\n")
        << QStringLiteral("تحلیل و استدلال");
    QTest::newRow("empty") << QString() << QString();
}

void TestAnswerSections::normalizeTitle() {
    QFETCH(QString, title);
    QFETCH(QString, normalized);
    QCOMPARE(AnswerSectionParser::normalizeTitle(title), normalized);
}

QTEST_GUILESS_MAIN(TestAnswerSections)
#include "tst_answer_sections.moc"
