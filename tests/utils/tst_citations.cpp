/*
 * Feeds short Persian legal sentences to recognizeCitations() and compares what it finds,
 * flattened to strings, with an expected list. forms_data() supplies the sentences and forms()
 * runs each one, with describe() turning a Citation into a line of its words, numbers, note and
 * law. The other two tests cover what such a line leaves out: where single numbers and the law
 * title sit in the text, and how long very large input takes. No state passes from one test to the
 * next.
 */
#include "utils/citations.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace kelvora;

// Articles of law cited in running text: which words are a citation, which law and articles
// they name, and which text only looks like one.
class TestCitations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void forms_data();
    void forms();
    void spansAndNumbers();
    void boundedInput();
};

namespace {

// One citation written as "surface | numbers | note | law title | same": the words from the
// first keyword to the last number (or to "همان قانون"), the numbers joined by ",", the note
// or "-", the law as written and "same" when it was taken from the citation before.
QString describe(QStringView text, const Citation &c) {
    QStringList numbers;
    for (const CitedNumber &n : c.articles)
        numbers.append(n.number);
    // The start and end of a citation are offsets into the string given to recognizeCitations(),
    // so text must be that same string; with another one the slice would show unrelated words.
    return QStringList{text.sliced(c.start, c.end - c.start).toString(), numbers.join(u','),
                       c.note.value_or(QStringLiteral("-")), c.lawTitle,
                       c.sameLaw ? QStringLiteral("same") : QStringLiteral("named")}
        .join(QStringLiteral(" | "));
}

} // namespace

void TestCitations::forms_data() {
    QTest::addColumn<QString>("text");
    // An empty list here means that the text must give no citation at all.
    QTest::addColumn<QStringList>("expected");
    auto row = [](const char *name, const QString &text, const QStringList &expected) {
        QTest::newRow(name) << text << expected;
    };
    row("persian digits", QStringLiteral("طبق ماده ۱۰ قانون مدنی، قرارداد نافذ است."),
        {QStringLiteral("ماده ۱۰ | 10 | - | قانون مدنی | named")});
    row("ascii digits", QStringLiteral("ماده 10 قانون مدنی"),
        {QStringLiteral("ماده 10 | 10 | - | قانون مدنی | named")});
    row("arabic-indic digits", QStringLiteral("ماده ١٠ قانون مدنی"),
        {QStringLiteral("ماده ١٠ | 10 | - | قانون مدنی | named")});
    row("hamza above", QStringLiteral("مادهٔ ۱۰ قانون مدنی"),
        {QStringLiteral("مادهٔ ۱۰ | 10 | - | قانون مدنی | named")});
    // U+200C is the half-space. It stays in the expected surface because the surface is cut
    // straight from the text.
    row("half-space ye", QStringLiteral("ماده\u200cی ۱۰ قانون مدنی"),
        {QStringLiteral("ماده\u200cی ۱۰ | 10 | - | قانون مدنی | named")});
    row("two articles", QStringLiteral("مواد ۱۰ و ۱۱ قانون مدنی"),
        {QStringLiteral("مواد ۱۰ و ۱۱ | 10,11 | - | قانون مدنی | named")});
    row("a list with commas", QStringLiteral("مواد ۳، ۴ و ۵ قانون کار"),
        {QStringLiteral("مواد ۳، ۴ و ۵ | 3,4,5 | - | قانون کار | named")});
    row("a range", QStringLiteral("مواد ۱۰ تا ۱۲ قانون مدنی"),
        {QStringLiteral("مواد ۱۰ تا ۱۲ | 10,11,12 | - | قانون مدنی | named")});
    // Filling this range would give 9000 articles, so just the two written ends are expected,
    // while 10 to 12 above does get its 11.
    row("a range too wide keeps its ends", QStringLiteral("مواد ۱ تا ۹۰۰۰ قانون مدنی"),
        {QStringLiteral("مواد ۱ تا ۹۰۰۰ | 1,9000 | - | قانون مدنی | named")});
    // The note is written first but lands in its own field: 5 is the article and 2 the note.
    row("a note of an article", QStringLiteral("تبصره ۲ ماده ۵ قانون کار"),
        {QStringLiteral("تبصره ۲ ماده ۵ | 5 | 2 | قانون کار | named")});
    row("a repeated article", QStringLiteral("ماده ۱۲ مکرر قانون کار"),
        {QStringLiteral("ماده ۱۲ مکرر | 12 مکرر | - | قانون کار | named")});
    // The words for "the same law" reach back over two sentences in between and count as part of
    // the surface. The title runs on from the law keyword to the full stop, so it takes the verb
    // with it.
    row("the same law",
        QStringLiteral("ماده ۱۰ قانون مدنی چنین است. دو جمله بعد. و باز. ماده ۱۱ همان قانون نیز."),
        {QStringLiteral("ماده ۱۰ | 10 | - | قانون مدنی چنین است | named"),
         QStringLiteral("ماده ۱۱ همان قانون | 11 | - | قانون مدنی چنین است | same")});
    row("law left out in the next sentence",
        QStringLiteral(
            "به ماده ۱۰ قانون مدنی نگاه کنید. ماده ۱۱ نیز همین را می‌گوید."),
        {QStringLiteral("ماده ۱۰ | 10 | - | قانون مدنی نگاه کنید | named"),
         QStringLiteral("ماده ۱۱ | 11 | - | قانون مدنی نگاه کنید | same")});
    // Two sentences in between are too many when the law is simply left out, although the explicit
    // form above crosses as many.
    row("law left out too far back",
        QStringLiteral("ماده ۱۰ قانون مدنی. جمله دوم. جمله سوم. ماده ۱۱ چیز دیگری است."),
        {QStringLiteral("ماده ۱۰ | 10 | - | قانون مدنی | named")});
    // Brackets do not end a title. With no punctuation or keyword after them, it runs to the end
    // of the text.
    row("title in brackets",
        QStringLiteral("ماده 12 قانون نمونه قراردادها و تعهدات (متن آزمایشی) است که"),
        {QStringLiteral(
            "ماده 12 | 12 | - | قانون نمونه قراردادها و تعهدات (متن آزمایشی) است که | named")});
    // The title keeps the Arabic letter forms and the half-space as typed, so code that compares
    // titles must normalise them itself.
    row("arabic letters and half-space in the title",
        QStringLiteral("ماده ۵ قانون آيين\u200cدادرسي مدني؛"),
        {QStringLiteral("ماده ۵ | 5 | - | قانون آيين\u200cدادرسي مدني | named")});
    // The second keyword ends the first title, which is why the joining "and" is left at its end.
    row("two citations", QStringLiteral("ماده ۱ قانون کار و ماده ۲ قانون تجارت"),
        {QStringLiteral("ماده ۱ | 1 | - | قانون کار و | named"),
         QStringLiteral("ماده ۲ | 2 | - | قانون تجارت | named")});
    row("a word with no number", QStringLiteral("ماده اولیه این محصول گران است."), {});
    // The second word ends in the letters of the keyword, so a match has to begin at the start of
    // a word.
    row("inside a word", QStringLiteral("پرونده آماده ۱۰ قانون"), {});
    row("a date", QStringLiteral("ماده ۱۴۰۲/۰۱/۱۵ قانون کار"), {});
    row("a phone number", QStringLiteral("ماده ۰۹۱۲۳۴۵۶۷۸۹ قانون کار و تلفن ۰۲۱-۸۸۸۸"), {});
    row("a decimal", QStringLiteral("ماده 2.5 قانون کار"), {});
    row("a number running into a word", QStringLiteral("ماده ۱۰م قانون کار"), {});
    row("no law anywhere", QStringLiteral("ماده ۱۰ را ببینید."), {});
    // A law is named, but 2 numbers a note and not an article, so nothing is cited.
    row("a note with no article", QStringLiteral("تبصره ۲ قانون کار"), {});
    row("six digits", QStringLiteral("ماده ۱۲۳۴۵۶ قانون کار"), {});
}

void TestCitations::forms() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QStringList got;
    for (const Citation &c : recognizeCitations(text))
        got.append(describe(text, c));
    // Comparing whole lists also checks how many citations were found and in what order.
    QCOMPARE(got, expected);
}

void TestCitations::spansAndNumbers() {
    const QString text = QStringLiteral("مواد ۱۰ تا ۱۲ قانون مدنی");
    const QList<Citation> found = recognizeCitations(text);
    // QCOMPARE leaves the test when it fails, so front() below is not reached with an empty list.
    QCOMPARE(found.size(), 1);
    const Citation &c = found.front();
    QCOMPARE(c.articles.size(), 3);
    QCOMPARE(text.mid(c.articles[0].start, c.articles[0].length), QStringLiteral("۱۰"));
    QCOMPARE(c.articles[1].start, -1); // inside the range, not written
    QCOMPARE(text.mid(c.articles[2].start, c.articles[2].length), QStringLiteral("۱۲"));
    // The title has a start but no stored end; its length gives the span, which works as long as
    // lawTitle is an unaltered slice of the text.
    QCOMPARE(text.mid(c.titleStart, c.lawTitle.size()), c.lawTitle);
}

void TestCitations::boundedInput() {
    // Thousands of digits after "ماده", and a text of nothing but keywords: no citation, and
    // read in one pass.
    const QString digits = QStringLiteral("ماده ") + QString(20000, QChar(0x06F1)) +
                           QStringLiteral(" قانون مدنی. ماده ۳ همان قانون");
    // One timer covers both calls and the building of the second text, so the 500 ms limit below
    // is for their sum.
    QElapsedTimer timer;
    timer.start();
    // The digit run is refused as an article number, so the law after it is not remembered and
    // "the same law" has nothing to refer to.
    const QList<Citation> found = recognizeCitations(digits);
    QVERIFY(found.isEmpty()); // the second has no law named before it
    QString keywords;
    // Seven characters 20000 times make 140000 characters. Scanning on to the end from each
    // keyword would take about 1.4 billion character steps, far more than one pass.
    for (int i = 0; i < 20000; ++i)
        keywords += QStringLiteral("ماده ۱ ");
    keywords += QStringLiteral("قانون کار");
    const QList<Citation> many = recognizeCitations(keywords);
    QCOMPARE(many.size(), 1); // only the last one names a law
    QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
}

QTEST_GUILESS_MAIN(TestCitations)
#include "tst_citations.moc"
