/*
 * Checks the export steps beneath the widgets, in the order data passes through them: HTML becomes
 * a list of blocks, the blocks become a titled and dated document, the document becomes docx XML
 * in a zip, and the bytes are written to disk. File naming, XML escaping and the patched typeface
 * are tested as separate helpers. Parser results are compared with blocks built by hand, while the
 * docx tests share one sample that itself comes from the parser. Refusals and write failures
 * arrive as StateError, whose message is compared with the published text.
 */
#include "support/full_disk_file.h"
#include "support/zip_entry.h"
#include "utils/api_errors.h"
#include "utils/document_typeface.h"
#include "utils/docx_writer.h"
#include "utils/export_document.h"
#include "utils/export_file_name.h"
#include "utils/export_file_writer.h"
#include "utils/safe_file_name.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelvora;

namespace {

using Kind = ExportBlock::Kind;

ExportRun plain(const QString &text) {
    return ExportRun{text, false, false};
}

// Fields not named here keep their defaults, and the parser's blocks must match those defaults
// too, because whole blocks are compared.
ExportBlock paragraph(QList<ExportRun> runs) {
    return ExportBlock{.runs = std::move(runs)};
}

ExportBlock heading(int level, const QString &text) {
    return ExportBlock{.kind = Kind::heading, .headingLevel = level, .runs = {plain(text)}};
}

// listId tells one list from another: items of the same list share it, even when a nested list
// comes between them. listLevel starts at 1.
ExportBlock item(bool ordered, int level, int listId, QList<ExportRun> runs) {
    return ExportBlock{.kind = Kind::listItem,
                       .ordered = ordered,
                       .listLevel = level,
                       .listId = listId,
                       .runs = std::move(runs)};
}

// Turns blocks into one line each, so a failed comparison shows what differs. A bold run reads
// [B-|text], an italic one [-I|text].
QString describe(const QList<ExportBlock> &blocks) {
    QStringList out;
    for (const ExportBlock &block : blocks) {
        QString line = QStringLiteral("kind=%1 h=%2 ord=%3 lvl=%4 id=%5:")
                           .arg(int(block.kind))
                           .arg(block.headingLevel)
                           .arg(block.ordered)
                           .arg(block.listLevel)
                           .arg(block.listId);
        // The run's text is filled in last, so a "%1" inside it cannot be taken for a placeholder
        // by a later arg().
        for (const ExportRun &run : block.runs)
            line += QStringLiteral(" [%1%2|%3]")
                        .arg(run.bold ? u'B' : u'-')
                        .arg(run.italic ? u'I' : u'-')
                        .arg(run.text);
        out.append(line);
    }
    return out.join(u'\n');
}

// The content is chosen for the docx checks: markup characters in the case title for escaping, a
// heading, a bold and an italic run, and two numbered lists separated by a bulleted one. Changing
// it changes the counts in docxListsRestartNumbering().
ExportDocument sampleDocument() {
    ExportDocument document;
    document.caseTitle = QStringLiteral("مطالبهٔ وجه چک <فوری> & شرکت");
    document.dateText = QStringLiteral("۱۴۰۵/۰۹/۳۰");
    document.title = QStringLiteral("لایحه");
    document.blocks = ExportDocumentParser::blocksFromHtml(
        QStringLiteral("<h2>ریاست محترم دادگاه</h2><p>با سلام، <b>خواهان</b> به استناد "
                       "<i>مادهٔ ۱۰ قانون مدنی</i> A&amp;B</p><ol><li>یک</li><li>دو</li></ol>"
                       "<ul><li>بند</li></ul><ol><li>سه</li></ol>"));
    return document;
}

} // namespace

class TestExportDocument : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void blocks_data();
    void blocks();
    void deepNestingKeepsText();
    void build();
    void emptyAnswerRefused_data();
    void emptyAnswerRefused();
    void fileName_data();
    void fileName();
    void escapeXml_data();
    void escapeXml();
    void docxParts();
    void docxListsRestartNumbering();
    void documentTypeface();
    void writerReplacesWhole();
    void writerFailures_data();
    void writerFailures();
};

void TestExportDocument::blocks_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QList<ExportBlock>>("expected");

    // Levels below 3 are folded into 3, so h5 gives the same block as h3.
    QTest::newRow("headings by level")
        << QStringLiteral("<h1>الف</h1><h2>ب</h2><h3>پ</h3><h5>ت</h5>")
        << QList<ExportBlock>{heading(1, QStringLiteral("الف")), heading(2, QStringLiteral("ب")),
                              heading(3, QStringLiteral("پ")), heading(3, QStringLiteral("ت"))};
    // Styles add up through nesting: the b inside em yields a run that is both bold and italic. A
    // run ends wherever the style changes, and the spaces stay with the run they were written in.
    QTest::newRow("bold and italic runs")
        << QStringLiteral("<p>خواهان <strong>آقای الف</strong> و <em>خانم <b>ب</b></em>.</p>")
        << QList<ExportBlock>{paragraph(
               {plain(QStringLiteral("خواهان ")),
                ExportRun{QStringLiteral("آقای الف"), true, false}, plain(QStringLiteral(" و ")),
                ExportRun{QStringLiteral("خانم "), false, true},
                ExportRun{QStringLiteral("ب"), true, true}, plain(QStringLiteral("."))})};
    // Runs of spaces, tabs and line ends become one space, while the zero-width non-joiner
    // (U+200C) is kept because Persian spelling needs it. The blank paragraph after it gives no
    // block.
    QTest::newRow("white space collapses, blocks trimmed")
        << QStringLiteral("<p>\n   نیم\u200cفاصله   و\t\tفاصله  </p>  \n <p> </p>")
        << QList<ExportBlock>{paragraph({plain(QStringLiteral("نیم\u200cفاصله و فاصله"))})};
    // A br becomes a line feed inside the run and swallows the spaces around it. The last one has
    // no text after it and is trimmed away.
    QTest::newRow("line break inside a paragraph")
        << QStringLiteral("<p>سطر یک <br> سطر دو<br></p>")
        << QList<ExportBlock>{paragraph({plain(QStringLiteral("سطر یک\nسطر دو"))})};
    // Text outside any block element is not lost: each stretch before, between or after blocks
    // becomes a paragraph of its own.
    QTest::newRow("bare text around blocks")
        << QStringLiteral("پیش<div>میان</div>پس")
        << QList<ExportBlock>{paragraph({plain(QStringLiteral("پیش"))}),
                              paragraph({plain(QStringLiteral("میان"))}),
                              paragraph({plain(QStringLiteral("پس"))})};
    // The inner list gets level 2 and id 2. When the outer list resumes, its item has id 1 again,
    // so its numbering can go on from one to two. A p inside an li stays part of the item.
    QTest::newRow("lists, nested one level deeper")
        << QStringLiteral("<ol><li>یک<ul><li>الف</li><li><p>ب</p></li></ul></li><li>دو</li></ol>")
        << QList<ExportBlock>{item(true, 1, 1, {plain(QStringLiteral("یک"))}),
                              item(false, 2, 2, {plain(QStringLiteral("الف"))}),
                              item(false, 2, 2, {plain(QStringLiteral("ب"))}),
                              item(true, 1, 1, {plain(QStringLiteral("دو"))})};
    // With no list around it, an li is treated as a bulleted item at level 1.
    QTest::newRow("item outside a list")
        << QStringLiteral("<li>تنها</li>")
        << QList<ExportBlock>{item(false, 1, 1, {plain(QStringLiteral("تنها"))})};
    QTest::newRow("scripts, styles and comments give nothing")
        << QStringLiteral("<style>p{}</style><script>alert(1)</script><!-- x --><p>متن</p>")
        << QList<ExportBlock>{paragraph({plain(QStringLiteral("متن"))})};
    // Decoded characters are text, so &lt; does not open a tag. &#1776; is the Persian digit zero,
    // and the no-break space survives as U+00A0 instead of collapsing into an ordinary space.
    QTest::newRow("entities decoded")
        << QStringLiteral("<p>&lt;ماده&gt; &amp; &#1776;&nbsp;۱</p>")
        << QList<ExportBlock>{paragraph({plain(QStringLiteral("<ماده> & ۰\u00A0۱"))})};
    // Tables have no block kind of their own here; each cell's text is kept, in reading order.
    QTest::newRow("table cells as paragraphs")
        << QStringLiteral("<table><tr><td>الف</td><td>ب</td></tr></table>")
        << QList<ExportBlock>{paragraph({plain(QStringLiteral("الف"))}),
                              paragraph({plain(QStringLiteral("ب"))})};
    QTest::newRow("blank") << QStringLiteral("  ") << QList<ExportBlock>{};
    // 3000 words of 4 letters with 2999 spaces make 14999 characters, which must come back as a
    // single run.
    const QString longText = QStringList(3000, QStringLiteral("واژه")).join(u' ');
    QTest::newRow("a long paragraph stays one")
        << (QStringLiteral("<p><b>") + longText + QStringLiteral("</b></p>"))
        << QList<ExportBlock>{paragraph({ExportRun{longText, true, false}})};
}

void TestExportDocument::blocks() {
    QFETCH(QString, html);
    QFETCH(QList<ExportBlock>, expected);
    const QList<ExportBlock> actual = ExportDocumentParser::blocksFromHtml(html);
    // The readable form is compared first for its message. The second comparison then covers the
    // blocks themselves, including anything describe() does not print.
    QCOMPARE(describe(actual), describe(expected));
    QCOMPARE(actual, expected);
}

void TestExportDocument::deepNestingKeepsText() {
    // Far deeper than a thread's stack would take with one call per level, and than the
    // parser handles in reasonable time.
    QString html;
    for (int i = 0; i < 50000; ++i)
        html += QStringLiteral("<span>");
    // None of the spans is closed, so the parser also has to cope with input that ends inside open
    // elements. Only the text is checked below: whether the bold survives at such a depth is left
    // open.
    html += QStringLiteral("<b>عمیق</b>");
    const QList<ExportBlock> blocks = ExportDocumentParser::blocksFromHtml(html);
    QCOMPARE(blocks.size(), 1);
    QCOMPARE(blocks.first().text(), QStringLiteral("عمیق"));
}

void TestExportDocument::build() {
    const QDate date(2026, 12, 21); // 30 Azar 1405
    // The second value chooses the kind of document. With true it is a brief, which holds the
    // answer alone; the title's outer and repeated spaces are removed.
    const ExportDocument brief =
        ExportDocumentParser::build({QStringLiteral("  پرونده   الف "), true,
                                     QStringLiteral("درخواست"), QStringLiteral("<p>متن لایحه</p>")},
                                    date);
    QCOMPARE(brief.caseTitle, QStringLiteral("پرونده الف"));
    QCOMPARE(brief.dateText, QStringLiteral("۱۴۰۵/۰۹/۳۰"));
    QCOMPARE(brief.title, ExportDocumentParser::briefTitle);
    QCOMPARE(brief.plainText(), QStringLiteral("متن لایحه")); // the request stays out

    // With false, the question comes first under its own heading and the answer follows under
    // another. The empty line within the question disappears, so the plain text has single line
    // breaks throughout.
    const ExportDocument answer = ExportDocumentParser::build(
        {QString(), false, QStringLiteral("سطر یک\n\nسطر دو"), QStringLiteral("<p>پاسخ</p>")},
        date);
    QCOMPARE(answer.title, ExportDocumentParser::answerTitle);
    QCOMPARE(answer.plainText(), QStringLiteral("سؤال\nسطر یک\nسطر دو\nپاسخ کلورا\nپاسخ"));
    QCOMPARE(answer.blocks.first().kind, Kind::heading);
}

void TestExportDocument::emptyAnswerRefused_data() {
    QTest::addColumn<QString>("html");
    QTest::newRow("nothing") << QString();
    QTest::newRow("tags only") << QStringLiteral("<p> </p><div><br></div>");
    // Script content does not count as text, so this answer is as empty as the other two.
    QTest::newRow("script only") << QStringLiteral("<script>x</script>");
}

void TestExportDocument::emptyAnswerRefused() {
    QFETCH(QString, html);
    // build() has to throw. If it returns, QFAIL ends the test, and the message is compared only
    // when a StateError arrives.
    try {
        ExportDocumentParser::build({QStringLiteral("پرونده"), false, QStringLiteral("سؤال"), html},
                                    QDate(2026, 1, 1));
        QFAIL("an answer without text was exported");
    } catch (const StateError &error) {
        QCOMPARE(error.message(), ExportDocumentParser::emptyText);
    }
}

void TestExportDocument::fileName_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringLiteral("مطالبهٔ وجه")
                           << QStringLiteral("مطالبهٔ وجه - لایحه - ۱۴۰۵-۰۹-۳۰.docx");
    // Slashes of both kinds become spaces; the colon, quotes, question mark and asterisk each
    // become an underscore. So the colon gives "_", the space after it stays, the first quote
    // gives "_", and the closing quote with ?* gives "___".
    QTest::newRow("separators and forbidden characters")
        << QStringLiteral("الف/ب\\ج: \"د\"?*")
        << QStringLiteral("الف ب ج_ _د___ - لایحه - ۱۴۰۵-۰۹-۳۰.docx");
    // Nothing usable remains of this title, so the " - " that would follow it is left out too and
    // the name starts with the document kind.
    QTest::newRow("dots and blanks only")
        << QStringLiteral(" .. ") << QStringLiteral("لایحه - ۱۴۰۵-۰۹-۳۰.docx");
    QTest::newRow("no title") << QString() << QStringLiteral("لایحه - ۱۴۰۵-۰۹-۳۰.docx");
    // U+202E would make the rest of the name display in reverse and so disguise its ending. Only
    // that character goes; the letters around it stay as they are.
    QTest::newRow("bidirectional override removed")
        << QStringLiteral("پرونده\u202Excod.exe")
        << QStringLiteral("پروندهxcod.exe - لایحه - ۱۴۰۵-۰۹-۳۰.docx");
}

void TestExportDocument::fileName() {
    QFETCH(QString, title);
    QFETCH(QString, expected);
    // The date has dashes here, unlike the slashes in the document's dateText, since a slash would
    // split the path.
    QCOMPARE(ExportFileName::suggest(title, QStringLiteral("لایحه"), QDate(2026, 12, 21),
                                     QStringLiteral("docx")),
             expected);
    // A very long title is cut, and the extension stays.
    const QString longName = ExportFileName::suggest(QString(300, u'ب'), QStringLiteral("لایحه"),
                                                     QDate(2026, 12, 21), QStringLiteral("pdf"));
    // The limit counts UTF-8 bytes, not characters: 300 of these letters take 600 bytes. The cut
    // has to come out of the title, because the extension must still be at the end.
    QVERIFY(longName.toUtf8().size() <= SafeFileName::maxUtf8Bytes);
    QVERIFY(longName.endsWith(QStringLiteral(".pdf")));
}

void TestExportDocument::escapeXml_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The double quote passes unchanged; only the angle brackets and the ampersand are replaced.
    QTest::newRow("markup") << QStringLiteral("<w:t>&\"") << QStringLiteral("&lt;w:t&gt;&amp;\"");
    // XML 1.0 does not allow U+0001 or U+000B even in escaped form, so they are dropped, not
    // replaced.
    QTest::newRow("controls dropped, tab and line kept")
        << QStringLiteral("a\u0001b\u000Bc\td\ne") << QStringLiteral("abc\td\ne");
    // The two surrogates are kept apart by other characters and so form no pair. Either one alone
    // would make the XML invalid.
    QTest::newRow("unpaired surrogates and non-characters dropped")
        << (QString(QChar(0xD800)) + u'x' + QChar(0xFFFE) + QChar(0xDC00)) << QStringLiteral("x");
    // The counterpart to the row above: characters outside the basic plane are stored as two
    // surrogates, and a filter that looked at single units would destroy them.
    QTest::newRow("pairs kept") << QStringLiteral("⚖️😀 ماده")
                                << QStringLiteral("⚖️😀 ماده");
}

void TestExportDocument::escapeXml() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(DocxWriter::escapeXml(text), expected);
}

// Reads the parts back out of the finished archive and looks for exact pieces of XML. The checks
// therefore depend on the order of elements as well as their presence, and a harmless reordering
// in the writer needs a change here.
void TestExportDocument::docxParts() {
    const QByteArray file = DocxWriter::write(sampleDocument());
    QVERIFY(file.startsWith("PK"));
    for (const QString &part :
         {QStringLiteral("[Content_Types].xml"), QStringLiteral("_rels/.rels"),
          QStringLiteral("word/_rels/document.xml.rels"), QStringLiteral("word/styles.xml"),
          QStringLiteral("word/numbering.xml"), QStringLiteral("word/settings.xml"),
          QStringLiteral("word/header1.xml"), QStringLiteral("word/footer1.xml")})
        QVERIFY2(!ZipEntry::fromBytes(file, part).isEmpty(), qPrintable(part));

    const QString document =
        QString::fromUtf8(ZipEntry::fromBytes(file, QStringLiteral("word/document.xml")));
    // Right to left at every level: the section, each paragraph, each run.
    QVERIFY(document.contains(QStringLiteral("<w:bidi/></w:sectPr>")));
    // Each paragraph is counted once through its properties, which end either right after the bidi
    // mark or with an alignment following it. A paragraph without the mark makes the sums differ.
    // "<w:p>" with its closing bracket does not match "<w:pPr>".
    QCOMPARE(document.count(QStringLiteral("<w:p>")),
             document.count(QStringLiteral("<w:bidi/></w:pPr>")) +
                 document.count(QStringLiteral("<w:bidi/><w:jc")));
    QCOMPARE(document.count(QStringLiteral("<w:r>")), document.count(QStringLiteral("<w:rtl/>")));
    QVERIFY(document.contains(QStringLiteral("<w:pgSz w:w=\"11906\" w:h=\"16838\"/>")));
    QVERIFY(document.contains(QStringLiteral("w:cs=\"Vazirmatn\"")));
    QVERIFY(document.contains(QStringLiteral("<w:pStyle w:val=\"Heading2\"/>")));
    // Word applies bCs and iCs, not b and i, to complex scripts such as Persian, so both forms
    // have to be present for the text to look bold or italic.
    QVERIFY(document.contains(
        QStringLiteral("<w:b/><w:bCs/><w:rtl/></w:rPr><w:t xml:space=\"preserve\">خواهان</w:t>")));
    QVERIFY(document.contains(QStringLiteral("<w:i/><w:iCs/>")));
    QVERIFY(document.contains(QStringLiteral("A&amp;B")));

    const QString styles =
        QString::fromUtf8(ZipEntry::fromBytes(file, QStringLiteral("word/styles.xml")));
    for (int level = 1; level <= 3; ++level)
        QVERIFY(styles.contains(
            QStringLiteral("w:styleId=\"Heading%1\"><w:name w:val=\"heading %1\"/>").arg(level)));
    const QString header =
        QString::fromUtf8(ZipEntry::fromBytes(file, QStringLiteral("word/header1.xml")));
    // The title's markup characters must arrive escaped, or the header part would not be
    // well-formed XML.
    QVERIFY(header.contains(QStringLiteral("مطالبهٔ وجه چک &lt;فوری&gt; &amp; شرکت")));
    QVERIFY(header.contains(QStringLiteral("۱۴۰۵/۰۹/۳۰")));
    const QString footer =
        QString::fromUtf8(ZipEntry::fromBytes(file, QStringLiteral("word/footer1.xml")));
    // PAGE is a field that Word fills in for each page, so no page number is stored in the file.
    QVERIFY(footer.contains(
        QStringLiteral("<w:instrText xml:space=\"preserve\"> PAGE </w:instrText>")));
    const QString fonts =
        QString::fromUtf8(ZipEntry::fromBytes(file, QStringLiteral("word/fontTable.xml")));
    // Names a font for Word to use in place of the document's own when that one is not installed.
    QVERIFY(fonts.contains(QStringLiteral("<w:altName w:val=\"Tahoma\"/>")));
}

void TestExportDocument::docxListsRestartNumbering() {
    const ExportDocument document = sampleDocument();
    // Body and numbering are produced by separate calls on the same document, and the ids in one
    // must match the instances defined in the other.
    const QString body = QString::fromUtf8(DocxWriter::documentXml(document));
    const QString numbering = QString::fromUtf8(DocxWriter::numberingXml(document));
    // Two numbered lists, each its own instance starting at 1; the bulleted list uses the
    // bullet instance.
    QCOMPARE(body.count(QStringLiteral("<w:numId w:val=\"2\"/>")), 2);
    // In the sample the first numbered list has two items (instance 2), the bulleted list one
    // (instance 1) and the second numbered list one (instance 3).
    QCOMPARE(body.count(QStringLiteral("<w:numId w:val=\"3\"/>")), 1);
    QCOMPARE(body.count(QStringLiteral("<w:numId w:val=\"1\"/>")), 1);
    // Without the start override, Word could carry on from the first list, and the single item of
    // the second would show 3 instead of 1.
    QVERIFY(numbering.contains(QStringLiteral("<w:num w:numId=\"3\"><w:abstractNumId w:val=\"1\"/>"
                                              "<w:lvlOverride w:ilvl=\"0\"><w:startOverride "
                                              "w:val=\"1\"/>")));
    QVERIFY(numbering.contains(QStringLiteral("<w:numFmt w:val=\"bullet\"/>")));
    // %1 and %2 are literal here, as no arg() follows: they are Word's own placeholders for the
    // number at the first and second level.
    QVERIFY(numbering.contains(QStringLiteral("<w:lvlText w:val=\"%1.\"/>")));
    QVERIFY(numbering.contains(QStringLiteral("<w:lvlText w:val=\"%2.\"/>")));
}

void TestExportDocument::documentTypeface() {
    // Needs the environment variable to point at the source tree, with the font package installed
    // under fonts; otherwise open() fails and the test stops here.
    QFile file(qEnvironmentVariable("KELVORA_TEST_SOURCE_DIR") +
               QStringLiteral("/fonts/node_modules/vazirmatn/fonts/ttf/Vazirmatn-Regular.ttf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray font = file.readAll();
    QVERIFY(font.contains("calt"));
    // The new family name has the same nine letters in length, which lets it overwrite the old one
    // in place.
    QCOMPARE(DocumentTypeface::renamedFamily(QStringLiteral("Vazirmatn")),
             QStringLiteral("Vazirmatp"));
    const QByteArray changed = DocumentTypeface::withoutContextualAlternates(
        font, QStringLiteral("Vazirmatn"), QStringLiteral("Vazirmatp"));
    // Offsets inside a font file are absolute, so the size must not change. The feature is
    // disabled by renaming its tag from calt to xalt, not by cutting it out.
    QCOMPARE(changed.size(), font.size());
    QVERIFY(!changed.contains("calt"));
    QVERIFY(changed.contains("xalt"));
    // Names are UTF-16, big-endian.
    auto wide = [](const char *name) {
        // Each letter becomes a zero byte followed by its ASCII code, so V is 00 56. This works
        // for ASCII names only.
        QByteArray out;
        for (const char *c = name; *c; ++c)
            out.append('\0').append(*c);
        return out;
    };
    QVERIFY(font.contains(wide("Vazirmatn")));
    QVERIFY(!changed.contains(wide("Vazirmatn")));
    QVERIFY(changed.contains(wide("Vazirmatp")));
    // Only the feature's tag and the names changed.
    qsizetype differing = 0;
    for (qsizetype i = 0; i < font.size(); ++i)
        differing += font[i] != changed[i] ? 1 : 0;
    // The tag and each copy of the name differ by a single letter, so few bytes may change. The
    // upper bound catches a patch that also hits unrelated data.
    QVERIFY(differing > 0 && differing < 200);

    // An empty result is the sign of failure, both for data that is not a font and, below, for a
    // new name whose length differs: "Other" has five letters, not nine.
    QVERIFY(DocumentTypeface::withoutContextualAlternates(
                QByteArray("not a font"), QStringLiteral("Vazirmatn"), QStringLiteral("Vazirmatp"))
                .isEmpty());
    QVERIFY(DocumentTypeface::withoutContextualAlternates(font, QStringLiteral("Vazirmatn"),
                                                          QStringLiteral("Other"))
                .isEmpty());
}

void TestExportDocument::writerReplacesWhole() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("لایحه.docx"));
    {
        // The inner scope closes the old file before the writer replaces it. Its content is longer
        // than "new", so overwriting without truncation would leave a visible tail.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older, longer file that must be replaced entirely");
    }
    ExportFileWriter().write(path, QByteArray("new"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("new"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("لایحه.docx")});
}

void TestExportDocument::writerFailures_data() {
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::addColumn<qint64>("capacity"); // bytes the disk takes; -1 for no limit
    QTest::addColumn<bool>("previousFile");
    QTest::addColumn<QString>("message");
    QTest::newRow("read-only folder")
        << true << qint64(-1) << false << ExportFileWriter::cannotCreateText;
    // 100 KiB of the 512 KiB are accepted before the disk is full, so a partly written temporary
    // file exists and has to be removed.
    QTest::newRow("disk full part way")
        << false << qint64(100 * 1024) << false << ExportFileWriter::writeFailedText;
    QTest::newRow("disk full at once")
        << false << qint64(0) << false << ExportFileWriter::writeFailedText;
    // The failure hits while an older export sits at the target path; it must survive with its
    // content unchanged.
    QTest::newRow("disk full keeps the previous file")
        << false << qint64(10) << true << ExportFileWriter::writeFailedText;
}

// Covers both stages of failure, creating the file and writing to it, and checks the message and
// the folder after each.
void TestExportDocument::writerFailures() {
    QFETCH(bool, readOnlyFolder);
    QFETCH(qint64, capacity);
    QFETCH(bool, previousFile);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("خروجی.pdf"));
    if (previousFile) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous");
    }
    // Differs from path only when the blocker file is used; the last branches use that difference
    // to know which files to expect.
    QString target = path;
    if (readOnlyFolder) {
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        if (QFileInfo(dir.path()).isWritable()) {
            // With rights that write anywhere (root in a container), a "folder" that is a
            // plain file refuses new entries just the same.
            QFile::setPermissions(dir.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile blocker(dir.filePath(QStringLiteral("پوشه")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            target = blocker.fileName() + QStringLiteral("/خروجی.pdf");
        }
    }
    // Left empty when capacity is -1, in which case no limited device is involved and the failure
    // has to come from the folder.
    ExportFileWriter::DeviceFactory factory;
    if (capacity >= 0)
        factory = [capacity](const QString &temporary) {
            return std::make_unique<FullDiskFile>(temporary, capacity);
        };
    // 512 KiB is more than any capacity in the table, so each limited row is certain to run out.
    const QByteArray bytes(512 * 1024, 'x');
    bool failed = false;
    try {
        ExportFileWriter(factory).write(target, bytes);
    } catch (const StateError &error) {
        failed = true;
        QCOMPARE(error.message(), message);
    }
    // Write permission is given back before the following checks, since any of them may end the
    // test early and the temporary folder must still be removable.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(failed);
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // Three outcomes: the previous file intact, the blocker alone, or an empty folder. None of
    // them allows a temporary file.
    if (previousFile) {
        QCOMPARE(left, QStringList{QStringLiteral("خروجی.pdf")});
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("previous"));
    } else if (target != path) {
        QCOMPARE(left, QStringList{QStringLiteral("پوشه")});
    } else {
        QCOMPARE(left, QStringList());
    }
}

// Runs on a core application without a display, so nothing in these tests may create a widget.
QTEST_GUILESS_MAIN(TestExportDocument)
#include "tst_export_document.moc"
