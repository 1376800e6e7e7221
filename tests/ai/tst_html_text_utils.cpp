/*
 * Checks the reduction of HTML fragments to plain text, with every case going through the static
 * plainTextFromHtml. A table pairs each input with its exact expected text, and Qt Test runs the
 * comparison once per row. A separate timed case covers input whose size, not its content, is the
 * difficulty.
 */
#include "utils/html_text_utils.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace kelvora;

class TestHtmlTextUtils : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void plainText_data();
    void plainText();
    void unclosedBracketsStayLinear();
};

void TestHtmlTextUtils::plainText_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");

    QTest::newRow("null") << QString() << QString();
    QTest::newRow("blank") << QStringLiteral(" \n\t ") << QString();
    QTest::newRow("two paragraphs, no blank line")
        << QStringLiteral("<p>اول</p><p>دوم</p>") << QStringLiteral("اول\nدوم");
    // The paragraph end and three breaks are capped at two newlines.
    QTest::newRow("three line breaks give one blank line")
        << QStringLiteral("<p>a</p><br><BR/><br  />\n<p>b</p>") << QStringLiteral("a\n\nb");
    QTest::newRow("leading and trailing breaks vanish")
        << QStringLiteral("<br><br>  a  <br><br>") << QStringLiteral("a");
    QTest::newRow("upper-case tags")
        << QStringLiteral("<P><B>a</B></P><DIV>b</DIV >") << QStringLiteral("a\nb");
    QTest::newRow("list without bullets")
        << QStringLiteral("<ul><li>یک</li><li>دو</li></ul>") << QStringLiteral("یک\nدو");
    QTest::newRow("table cells and heading")
        << QStringLiteral("<h3>عنوان</h3><table><tr><td>x</td><td>y</td></tr></table>")
        << QStringLiteral("عنوان\nxy");
    QTest::newRow("entities") << QStringLiteral("a&nbsp;b &lt;c&gt; &quot;d&quot; &#39;e&#39;")
                              << QStringLiteral("a b <c> \"d\" 'e'");
    // "&amp;lt;" becomes "&lt;" and then "<", but "&amp;amp;" stops at "&amp;", so ampersands must
    // be decoded once, before the angle brackets.
    QTest::newRow("doubly escaped entity")
        << QStringLiteral("x &amp;lt; y &amp;amp;") << QStringLiteral("x < y &amp;");
    QTest::newRow("decimal reference") << QStringLiteral("&#1575;&#0065;&#128512;")
                                       << QStringLiteral("اA") + QString::fromUcs4(U"\U0001F600");
    // Named, hexadecimal, empty, non-digit and overflowing references must come through unchanged.
    QTest::newRow("references left alone")
        << QStringLiteral("&copy; &#x41; &#; &#12a; &#99999999999999999999;")
        << QStringLiteral("&copy; &#x41; &#; &#12a; &#99999999999999999999;");
    QTest::newRow("only tags") << QStringLiteral("<p><br/></p><div><span></span></div>")
                               << QString();
    // A tag runs from the first '<' to the next '>', so "< 2 <>" goes and the spaces on both sides
    // stay.
    QTest::newRow("brackets that are not tags")
        << QStringLiteral("1 < 2 <> 3 > 0") << QStringLiteral("1  3 > 0");
    QTest::newRow("block name as prefix of another tag")
        << QStringLiteral("<pre>a</pre><link href=x>b") << QStringLiteral("ab");
    // Line breaks must be replaced first: that leaves "<\np>", which is then removed as one tag,
    // newline included.
    QTest::newRow("line break written inside a block tag")
        << QStringLiteral("<<br>p>x") << QStringLiteral("x");
    QTest::newRow("non-breaking spaces trimmed from lines")
        << QStringLiteral("<p>&nbsp;a\u00a0</p>\u00a0<p>b</p>") << QStringLiteral("a\nb");
}

void TestHtmlTextUtils::plainText() {
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(HtmlTextUtils::plainTextFromHtml(html), text);
}

void TestHtmlTextUtils::unclosedBracketsStayLinear() {
    // Many tag starts with no '>' after them must not make every tag search run to the end.
    const QString html = QStringLiteral("<p").repeated(100000) + QStringLiteral(" a");
    QElapsedTimer timer;
    timer.start();
    const QString text = HtmlTextUtils::plainTextFromHtml(html);
    // Searching to the end from each of the 100000 starts would take about 10^10 steps.
    QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
    // Without a '>' nothing counts as a tag, so all 200002 characters remain.
    QCOMPARE(text.size(), html.size());
}

QTEST_GUILESS_MAIN(TestHtmlTextUtils)
#include "tst_html_text_utils.moc"
