// Answer HTML is prepared before any document sees it: nesting is capped, things that load or
// run are dropped, and the result comes in complete pieces of bounded length.

#include "utils/answer_html.h"

#include <QRegularExpression>
#include <QTextDocument>
#include <QtTest>

using namespace kelvora;

namespace {

// The defaults describe a piece without elements: depth zero and balanced. Depths count non-void
// elements only, with the outermost as 1, so "<div><p>x<br></p></div>" gives maxDepth 2 and
// elements 2.
struct Shape {
    int maxDepth = 0;
    int maxTableDepth = 0;
    bool balanced = true; // every end tag ends the innermost open element, nothing left open
    int elements = 0;
};

// The nesting of a piece, read independently of the preparer (the inputs below put no '>'
// inside attribute values).
Shape shapeOf(const QString &html) {
    // Group 1 is the slash of an end tag, group 2 the name. A letter must come first in the name,
    // so "<!--" and a lone "<" in text are not taken for tags.
    static const QRegularExpression tag(QStringLiteral("<(/?)([a-zA-Z][a-zA-Z0-9]*)[^>]*>"));
    static const QStringList voids = {"br", "img", "hr", "col", "input", "wbr"};
    Shape shape;
    QStringList open;
    int tables = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        const QString name = match.captured(2).toLower();
        if (voids.contains(name))
            continue;
        if (match.captured(1).isEmpty()) {
            open.append(name);
            ++shape.elements;
            if (name == QLatin1String("table"))
                shape.maxTableDepth = qMax(shape.maxTableDepth, ++tables);
            shape.maxDepth = qMax(shape.maxDepth, int(open.size()));
        } else {
            // Stops at the first end tag that does not fit: in "<div><p>x</div>" the innermost
            // open name is p, so the div end tag fails. The depths returned are then only those
            // seen so far, so callers must check balanced before they rely on them.
            if (open.isEmpty() || open.last() != name) {
                shape.balanced = false;
                return shape;
            }
            open.removeLast();
            if (name == QLatin1String("table"))
                --tables;
        }
    }
    shape.balanced = shape.balanced && open.isEmpty();
    return shape;
}

// simplified() turns each run of blanks and line breaks into one blank, so differing paragraph
// breaks do not matter, while a break put inside an unspaced word still shows in the comparison.
QString plainText(const QString &html) {
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText().simplified();
}

QString repeated(const QString &piece, int times) {
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

// Qt Test calls a _data slot first and then runs the slot it belongs to once for each row.
// flattened() is used where one string is enough, prepare() where the cutting into pieces matters
// as well.
class TestAnswerHtml : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nestingIsCapped_data();
    void nestingIsCapped();
    void implicitEndsAreNotNesting_data();
    void implicitEndsAreNotNesting();
    void longAnswersComeInCompletePieces_data();
    void longAnswersComeInCompletePieces();
    void loadingAndRunningPartsAreDropped_data();
    void loadingAndRunningPartsAreDropped();
    void ordinaryAnswerIsUnchanged();
};

void TestAnswerHtml::nestingIsCapped_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("texts");
    // 75 elements deep with 25 tables, properly closed. The texts column is how often the word
    // occurs, once per repetition, and that number must survive flattening.
    QTest::newRow("tables 25 deep")
        << repeated("<table><tr><td>خانه ", 25) + repeated("</td></tr></table>", 25) << 25;
    QTest::newRow("tables without end tags") << repeated("<table><tr><td>خانه ", 40) << 40;
    QTest::newRow("10000 divs") << repeated("<div>خانه ", 10000) + repeated("</div>", 10000)
                                << 10000;
    QTest::newRow("spans never closed") << repeated("<span><b>خانه ", 5000) << 5000;
    QTest::newRow("lists in lists") << repeated("<ul><li>خانه ", 3000) << 3000;
}

// Deeper elements lose their tags but not their text; the shallow ones keep theirs.
void TestAnswerHtml::nestingIsCapped() {
    QFETCH(QString, html);
    QFETCH(int, texts);
    const AnswerHtmlLimits limits;
    QElapsedTimer timer;
    timer.start();
    const QStringList pieces = AnswerHtml::prepare(html);
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    int found = 0;
    for (const QString &piece : pieces) {
        const Shape shape = shapeOf(piece);
        QVERIFY2(shape.balanced, qPrintable(piece.left(400)));
        // A kept table keeps its rows and cells, a few levels past the element cap.
        QVERIFY2(shape.maxDepth <= limits.maxDepth + 4 * limits.maxTableDepth,
                 qPrintable(QString::number(shape.maxDepth)));
        QVERIFY(shape.maxTableDepth <= limits.maxTableDepth);
        QVERIFY(shape.elements > 0);
        // Summed over the pieces, so lost text makes the total low, repeated text makes it high,
        // and a word cut between two pieces is missed.
        found += int(piece.count(QStringLiteral("خانه")));
    }
    QCOMPARE(found, texts);
}

void TestAnswerHtml::implicitEndsAreNotNesting_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("count");
    QTest::newRow("paragraphs") << repeated("<p>بند", 500) << "<p>" << 500;
    QTest::newRow("items") << "<ul>" + repeated("<li>مورد", 500) + "</ul>"
                           << "<li>" << 500;
    QTest::newRow("rows and cells") << "<table>" + repeated("<tr><td>الف<td>ب", 150) + "</table>"
                                    << "<td>" << 300;
}

// Elements whose end tag HTML lets out are siblings, not a staircase: none is flattened.
void TestAnswerHtml::implicitEndsAreNotNesting() {
    QFETCH(QString, html);
    QFETCH(QString, tag);
    QFETCH(int, count);
    const QString prepared = AnswerHtml::flattened(html);
    // Counts the tag exactly as written, so a single flattened element lowers the count. The
    // inputs have no <br>, so one in the result would have been put there by the preparer.
    QCOMPARE(int(prepared.count(tag)), count);
    QVERIFY(!prepared.contains(QStringLiteral("<br>")));
}

void TestAnswerHtml::longAnswersComeInCompletePieces_data() {
    QTest::addColumn<QString>("html");
    // 47 UTF-16 units each, 4,700,000 in all: this row is over the size limit at the end of the
    // test and skips the text comparison.
    QTest::newRow("100000 paragraphs")
        << repeated(QStringLiteral("<p>پاراگراف با <b>متن</b> کوتاه &amp; نشانه</p>"), 100000);
    // The sign at the end of each repetition lies outside the 16-bit range and takes two units, so
    // a careless cut could split it.
    QTest::newRow("one long paragraph")
        << "<div><p>" + repeated(QStringLiteral("واژه &laquo;نقل&raquo; \U0001F4C4 "), 40000) +
               "</p></div>";
    // Offers no blank to cut at: a cut has to fall beside a letter or a whole reference.
    QTest::newRow("text without spaces") << repeated(QStringLiteral("ب&amp;"), 60000);
}

// Each piece is complete and short; together they hold the whole answer, in order.
void TestAnswerHtml::longAnswersComeInCompletePieces() {
    QFETCH(QString, html);
    const AnswerHtmlLimits limits;
    const QStringList pieces = AnswerHtml::prepare(html);
    QVERIFY(pieces.size() > html.size() / (3 * limits.chunkLength));
    QString text;
    for (const QString &piece : pieces) {
        QVERIFY2(piece.size() <= 2 * limits.chunkLength + 256,
                 qPrintable(QString::number(piece.size())));
        QVERIFY(shapeOf(piece).balanced);
        QVERIFY(!piece.at(0).isLowSurrogate() && !piece.back().isHighSurrogate());
        // No character reference is cut in two.
        QVERIFY(!QRegularExpression(QStringLiteral("&[a-z]*$")).match(piece).hasMatch());
        text += piece;
    }
    if (html.size() < 3'000'000) // the document's own parse of 5 MB would take too long
        QCOMPARE(plainText(text), plainText(html));
}

void TestAnswerHtml::loadingAndRunningPartsAreDropped_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("gone");
    QTest::newRow("style imports")
        << "<style>@import \"/etc/passwd\"; p { color: red }</style><p>متن</p>"
        << QStringList{"@import", "/etc/passwd"};
    QTest::newRow("import as url, in capitals")
        << "<STYLE>@IMPORT url(/dev/stdin);@media print { p { x: y } }</STYLE><p>متن</p>"
        << QStringList{"IMPORT", "/dev/stdin", "@media"};
    // The C++ literal holds a single backslash. In CSS, \40 is the hexadecimal escape for @, so a
    // plain search for "@import" would miss this rule.
    QTest::newRow("escaped import") << "<style>\\40 import '/dev/zero';</style><p>متن</p>"
                                    << QStringList{"import", "/dev/zero"};
    // The last script has no end tag, so what follows it goes too, while the paragraph before it
    // has to stay.
    QTest::newRow("scripts and comments")
        << "<script>alert(1)</script><!-- <img src=/x> --><p>متن</p><script>never ends"
        << QStringList{"alert", "<img", "never ends"};
    QTest::newRow("head-only tags") << "<link rel=stylesheet href=/x.css><base href=/y/>"
                                       "<meta http-equiv=refresh><p>متن</p>"
                                    << QStringList{"<link", "<base", "<meta", "/x.css"};
    QTest::newRow("frames and objects")
        << "<iframe src=/a>راه</iframe><object data=/b>راه</object><p>متن</p>"
        << QStringList{"/a", "/b", "راه"};
    // Read eagerly, the quote would run on over the paragraph's tags.
    QTest::newRow("quote a document may read as a value")
        << "<b='>x</b><p>متن</p>" << QStringList{"<b="};
    // ordinaryAnswerIsUnchanged() shows a short data image being kept; here the single tag runs
    // past 40000 characters and has to go whole.
    QTest::newRow("huge tag") << "<img src=\"data:image/png;base64," + QString(40000, u'A') +
                                     "\"><p>متن</p>"
                              << QStringList{"<img", "AAAA"};
}

void TestAnswerHtml::loadingAndRunningPartsAreDropped() {
    QFETCH(QString, html);
    QFETCH(QStringList, gone);
    const QString prepared = AnswerHtml::flattened(html);
    for (const QString &text : gone)
        QVERIFY2(!prepared.contains(text, Qt::CaseInsensitive), qPrintable(prepared));
    QVERIFY2(prepared.contains(QStringLiteral("<p>متن</p>")), qPrintable(prepared));
}

void TestAnswerHtml::ordinaryAnswerIsUnchanged() {
    const QString answer = QStringLiteral(
        "<h3>خلاصه</h3><p style=\"color: red\">متن <a href=\"https://example.org\">پیوند</a></p>"
        "<ol><li>یک</li><li>دو</li></ol><table><tr><td>الف</td></tr></table>"
        "<img src=\"data:image/png;base64,AAAA\"><br>پایان");
    QCOMPARE(AnswerHtml::prepare(answer), QStringList{answer});
    // A null answer gives no piece at all, not one empty piece.
    QCOMPARE(AnswerHtml::prepare(QString()), QStringList());
}

QTEST_MAIN(TestAnswerHtml)
#include "tst_answer_html.moc"
