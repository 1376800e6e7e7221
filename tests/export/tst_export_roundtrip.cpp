#include "support/program_look.h"
#include "support/zip_entry.h"
#include "utils/docx_writer.h"
#include "utils/export_document.h"
#include "utils/jalali_date_utils.h"
#include "utils/paged_document_layout.h"
#include "widgets/document_export_bar.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelvora;

namespace {

const QString caseTitle = QStringLiteral("مطالبهٔ وجه چک علیه شرکت نمونه");
const QString dateText = QStringLiteral("۱۴۰۵/۰۹/۳۰");
const QString citation = QStringLiteral("مادهٔ ۳۱۰ قانون تجارت");
constexpr int paragraphs = 650;

// A brief of headings, a numbered and a bulleted list, bold text, an article citation and a
// body long enough for sixty pages; each paragraph numbered so that order can be checked.
QString briefHtml() {
    QString html =
        QStringLiteral(
            "<h2>ریاست محترم شعبهٔ ۱۲ دادگاه عمومی حقوقی تهران</h2>"
            "<p>با سلام، احتراماً <b>خواهان</b> به استناد <strong>%1</strong> و "
            "<em>مادهٔ ۱۹۸ قانون آیین دادرسی مدنی</em> به عرض می‌رساند:</p>"
            "<h3>دلایل و مستندات</h3>"
            "<ol><li>اصل چک شمارهٔ ۱۲۳۴۵</li><li>گواهی عدم پرداخت بانک</li></ol>"
            "<ul><li>رونوشت مصدق قرارداد</li></ul>"
            "<h3>شرح ماجرا</h3>")
            .arg(citation);
    for (int i = 1; i <= paragraphs; ++i)
        html += QStringLiteral("<p>بند %1: خوانده با وجود مطالبات مکرر از پرداخت وجه چک "
                               "خودداری کرده است و این امر موجب ورود خسارت به موکل شده است؛ "
                               "لذا صدور حکم به پرداخت اصل خواسته و خسارات قانونی مورد "
                               "استدعاست.</p>")
                    .arg(JalaliDateUtils::toPersianDigits(QString::number(i)));
    return html;
}

ExportDocument briefDocument() {
    ExportDocument document;
    document.caseTitle = caseTitle;
    document.dateText = dateText;
    document.title = ExportDocumentParser::briefTitle;
    document.blocks = ExportDocumentParser::blocksFromHtml(briefHtml());
    return document;
}

// Blanks of any kind as one, and the zero-width non-joiner dropped: text tools differ in
// whether they keep the latter, and it is no letter.
QString normalized(QString text) {
    text.remove(QChar(0x200C));
    text.replace(QChar(0x00A0), u' ');
    return text.simplified();
}

// Runs `program` to its end (at most `seconds`); its standard output, or a failure.
bool run(const QString &program, const QStringList &arguments, int seconds, QString *failure) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        *failure = program + QStringLiteral(" did not start");
        return false;
    }
    if (!process.waitForFinished(seconds * 1000)) {
        process.kill();
        process.waitForFinished(5000);
        *failure = program + QStringLiteral(" took longer than %1 s").arg(seconds);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *failure = program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAll());
        return false;
    }
    return true;
}

// What a PDF reader gives back, compared as letters: Arabic presentation forms folded to the
// letters they show (NFKC), heh with hamza written as its two letters, Persian digits as
// ASCII ones, direction marks dropped.
QString folded(QString text) {
    text = text.normalized(QString::NormalizationForm_KC);
    QString out;
    for (const QChar c : std::as_const(text)) {
        const char16_t u = c.unicode();
        if ((u >= 0x202A && u <= 0x202E) || u == 0x200E || u == 0x200F ||
            (u >= 0x2066 && u <= 0x2069))
            continue;
        if (u == 0x06C0) {
            out += QStringLiteral("\u0647\u0654");
            continue;
        }
        if (u >= 0x06F0 && u <= 0x06F9) {
            out += QChar(u'0' + (u - 0x06F0));
            continue;
        }
        out += c;
    }
    return normalized(out);
}

// The same without blanks: text tools differ in where they put the blank between a digit run
// and the Persian word after it.
QString compact(const QString &text) {
    return folded(text).remove(u' ');
}

// Letters and digits alone: the text's words in their order, whatever a tool does with the
// punctuation between a digit run and the Persian word beside it.
QString letters(const QString &text) {
    QString out;
    for (const QChar c : folded(text))
        if (c.isLetterOrNumber())
            out += c;
    return out;
}

QString readText(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestExportRoundTrip : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void wordFileReadsBack();
    void pdfReadsBack();

private:
    QTemporaryDir _dir;
    ExportDocument _document;
};

void TestExportRoundTrip::initTestCase() {
    QVERIFY(_dir.isValid());
    _document = briefDocument();
}

void TestExportRoundTrip::wordFileReadsBack() {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QFAIL("soffice is missing: scripts/setup installs libreoffice-writer-nogui");
    const QString path = _dir.filePath(QStringLiteral("brief.docx"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(DocxWriter::write(_document));
    }
    const QString document =
        QString::fromUtf8(ZipEntry::fromFile(path, QStringLiteral("word/document.xml")));
    QVERIFY(document.contains(QStringLiteral("<w:bidi/></w:sectPr>")));
    QVERIFY(document.contains(QStringLiteral("<w:rtl/>")));
    QVERIFY(document.contains(QStringLiteral("w:footerReference")));
    QVERIFY(QString::fromUtf8(ZipEntry::fromFile(path, QStringLiteral("word/footer1.xml")))
                .contains(QStringLiteral(" PAGE ")));

    // One conversion, with a profile of its own so that it never meets another instance.
    QString failure;
    const QString profile =
        QUrl::fromLocalFile(_dir.filePath(QStringLiteral("lo-profile"))).toString();
    QVERIFY2(run(soffice,
                 {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                  QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                  QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"),
                  _dir.path(), path},
                 180, &failure),
             qPrintable(failure));
    const QString text = readText(_dir.filePath(QStringLiteral("brief.txt")));
    QVERIFY2(!text.isEmpty(), "LibreOffice wrote no text");

    // Every block comes back, whole and in order, the lists numbered.
    QVERIFY(text.contains(QStringLiteral("1. ") + QStringLiteral("اصل چک")));
    QVERIFY(text.contains(QStringLiteral("2. ") + QStringLiteral("گواهی")));
    const QString back = normalized(text);
    qsizetype from = 0;
    for (const ExportBlock &block : _document.blocks) {
        const QString expected = normalized(block.text());
        const qsizetype at = back.indexOf(expected, from);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("missing or out of order: ") + expected));
        from = at + expected.size();
    }
}

void TestExportRoundTrip::pdfReadsBack() {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QFAIL("pdftotext is missing: scripts/setup installs poppler-utils");
    const QString path = _dir.filePath(QStringLiteral("brief.pdf"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // In the family the program sets documents in.
        const QString family = DocumentExportBar::documentFamily();
        QCOMPARE(family, QStringLiteral("Vazirmatp"));
        file.write(PdfDocumentWriter::write(_document, family));
    }
    QString failure;
    const QString textPath = _dir.filePath(QStringLiteral("brief-pdf.txt"));
    QVERIFY2(run(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, textPath}, 120,
                 &failure),
             qPrintable(failure));
    const QString text = readText(textPath);
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    QVERIFY2(pages.size() >= 60, qPrintable(QString::number(pages.size())));

    // Each page: the case title and date above, its number of all in Persian digits below.
    for (int page = 0; page < pages.size(); ++page) {
        const QString shown = folded(pages[page]);
        QVERIFY2(shown.contains(folded(caseTitle)), qPrintable(QString::number(page + 1)));
        QVERIFY2(shown.contains(folded(dateText)), qPrintable(QString::number(page + 1)));
        const QString number = PagedDocumentLayout::pageNumberText(page + 1, int(pages.size()));
        QVERIFY(number.contains(QChar(0x06F0 + (page + 1) % 10)));
        QVERIFY2(compact(pages[page]).contains(compact(number)), qPrintable(number));
    }

    // Logical order: the numbered paragraphs come back one after another, the title and the
    // citation where they were written.
    const QString back = compact(text);
    static const QRegularExpression marker(QStringLiteral("بند:?(\\d+)"));
    int expected = 1;
    qsizetype firstMarker = -1;
    for (auto match = marker.globalMatch(back); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        if (firstMarker < 0)
            firstMarker = found.capturedStart();
        const int number = found.captured(1).toInt();
        QCOMPARE(number, expected);
        ++expected;
    }
    QCOMPARE(expected, paragraphs + 1);
    const qsizetype title = back.indexOf(compact(ExportDocumentParser::briefTitle));
    const qsizetype cited = back.indexOf(compact(QStringLiteral("قانون تجارت و مادهٔ ۱۹۸ قانون")));
    const qsizetype story = back.indexOf(compact(QStringLiteral("شرح ماجرا")));
    QVERIFY(title >= 0 && cited > title && story > cited);
    QVERIFY(firstMarker > story);

    // Whole: every block's letters, read over the pages without their running header and
    // footer (Qt's PDF engine maps a glyph back to text only through the typeface's character
    // table: the contextual forms of the face, outside it, would come back as nothing).
    QString body;
    for (const QString &page : pages) {
        for (const QString &line : page.split(u'\n')) {
            const QString shown = compact(line);
            if (shown == compact(caseTitle) || shown == compact(dateText) ||
                shown.startsWith(compact(QStringLiteral("صفحهٔ"))))
                continue;
            body += line + u'\n';
        }
    }
    const QString bodyLetters = letters(body);
    QString missing;
    qsizetype from = 0;
    for (const ExportBlock &block : _document.blocks) {
        const qsizetype at = bodyLetters.indexOf(letters(block.text()), from);
        if (at < 0) {
            missing = block.text();
            break;
        }
        from = at + letters(block.text()).size();
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

KELVORA_WIDGET_TEST_MAIN(TestExportRoundTrip)
#include "tst_export_roundtrip.moc"
