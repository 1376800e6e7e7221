#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "support/fake_url_launcher.h"
#include "support/program_look.h"
#include "support/scriptable_server.h"
#include "support/stall_watchdog.h"
#include "utils/document_resources.h"
#include "widgets/html_viewer.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

using namespace kelvora;

namespace {

QByteArray pngBytes(const QColor &color) {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The foreground colour of the first run of text that contains `needle`.
QColor colorOf(QTextDocument *document, const QString &needle) {
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(needle))
                return it.fragment().charFormat().foreground().color();
    return QColor();
}

} // namespace

class TestHtmlViewer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void pageAndColours();
    void themeColoursReachTheText();
    void reloadsOnlyOnChange();
    void refusesOutsideResources();
    void linksOnlyThroughLauncher_data();
    void linksOnlyThroughLauncher();
    void heightFollowsContent();
    void longRunIsLaidOutInBoundedBlocks();
    void pieceOfAReplacedPageIsDropped();
    void widthChangeOfLongAnswerKeepsTurnsShort();
};

void TestHtmlViewer::init() {
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
}

void TestHtmlViewer::pageAndColours() {
    QCOMPARE(HtmlViewer::toCssColor(QColor(0x12, 0xab, 0x0c, 0)), QStringLiteral("#12ab0c"));
    QCOMPARE(HtmlViewer::toCssColor(QColor(0x12, 0xab, 0x0c, 255)), QStringLiteral("#12ab0c"));
    QCOMPARE(HtmlViewer::toCssColor(QColor(0, 0, 0)), QStringLiteral("#000000"));

    const QString fragment = QStringLiteral("<p>متن <b>پررنگ</b></p>");
    const QString page = HtmlViewer::buildPage(fragment, QColor(1, 2, 3), QColor(250, 251, 252),
                                               QColor(0x10, 0x20, 0x30));
    QVERIFY(page.startsWith(QStringLiteral("<!DOCTYPE html>\n<html dir=\"rtl\">")));
    QVERIFY(page.contains(QStringLiteral("<meta charset=\"UTF-8\">")));
    QVERIFY(page.contains(QStringLiteral("user-scalable=yes")));
    QVERIFY(page.contains(QStringLiteral("<body class=\"rtl\">") + fragment + "</body>"));
    QVERIFY(page.contains(QStringLiteral("body.rtl { background-color: #010203; color: #fafbfc;")));
    QVERIFY(page.contains(QStringLiteral("strong, b { color: #102030; }")));
    QVERIFY(
        page.contains(QStringLiteral("h1, h2, h3, h4 { margin-bottom: 12px; color: #102030; }")));
    QVERIFY(!page.contains(QStringLiteral("http")));
}

void TestHtmlViewer::themeColoursReachTheText() {
    // The renderer must honour the page's rules, not just receive them.
    HtmlViewer viewer(QStringLiteral("<p>عادی <strong>مهم</strong></p><h3>عنوان</h3>"));
    viewer.setHtmlFragment(viewer.htmlFragment());
    const ColorScheme &colors = CurrentTheme::get().colors;
    QCOMPARE(colorOf(viewer.document(), QStringLiteral("عادی")).rgb(), colors.onSurface.rgb());
    QCOMPARE(colorOf(viewer.document(), QStringLiteral("مهم")).rgb(), colors.primary.rgb());
    QCOMPARE(colorOf(viewer.document(), QStringLiteral("عنوان")).rgb(), colors.primary.rgb());
    const QTextBlock first = viewer.document()->begin();
    QCOMPARE(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    QCOMPARE(first.blockFormat().layoutDirection(), Qt::RightToLeft);
    const QTextBlock heading = viewer.document()->lastBlock();
    QCOMPARE(heading.text().trimmed(), QStringLiteral("عنوان"));
    // The page's right side, not mirrored once more in the right-to-left block.
    QCOMPARE(heading.blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignRight | Qt::AlignAbsolute);
    QCOMPARE(first.blockFormat().lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    QCOMPARE(first.blockFormat().lineHeight(), 160.0);
    QCOMPARE(first.charFormat().font().family(), QStringLiteral("Vazirmatn"));
}

void TestHtmlViewer::reloadsOnlyOnChange() {
    HtmlViewer viewer(QStringLiteral("<p>الف</p>"), QColor(Qt::white));
    QCoreApplication::processEvents(); // first attachment loads the page
    QCOMPARE(viewer.loadCount(), 1);

    viewer.setHtmlFragment(QStringLiteral("<p>الف</p>"));
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData()); // same theme again
    viewer.setBackgroundColor(QColor(Qt::yellow));
    QCOMPARE(viewer.loadCount(), 1);

    const Theme dark = ThemeConfigs::getDarkThemeData();
    CurrentTheme::instance().set(dark);
    QCOMPARE(viewer.loadCount(), 2);
    QVERIFY(viewer.lastLoadedPage().contains(HtmlViewer::toCssColor(dark.colors.onSurface)));
    QVERIFY(viewer.lastLoadedPage().contains(QStringLiteral("background-color: #ffff00")));

    viewer.setHtmlFragment(QStringLiteral("<p>ب</p>"));
    QCOMPARE(viewer.loadCount(), 3);
    QVERIFY(viewer.toPlainText().contains(QStringLiteral("ب")));
}

void TestHtmlViewer::refusesOutsideResources() {
    QTemporaryDir dir;
    QFile image(dir.filePath(QStringLiteral("local.png")));
    QVERIFY(image.open(QIODevice::WriteOnly));
    image.write(pngBytes(Qt::red));
    image.close();
    ScriptableServer server;
    QVERIFY(server.start());
    server.setDefaultResponse({200, pngBytes(Qt::blue), {{"Content-Type", "image/png"}}});

    const QString fileUrl = QUrl::fromLocalFile(image.fileName()).toString();
    const QString remoteUrl = server.url(QStringLiteral("/remote.png")).toString();
    const QString dataUrl = QStringLiteral("data:image/png;base64,") +
                            QString::fromLatin1(pngBytes(Qt::green).toBase64());
    HtmlViewer viewer;
    viewer.setSearchPaths({dir.path()});
    viewer.setHtmlFragment(QStringLiteral("<p>متن</p><img src=\"%1\"><img src=\"local.png\">"
                                          "<img src=\"%2\"><img src=\"%3\">")
                               .arg(fileUrl, remoteUrl, dataUrl));
    viewer.resize(300, 100);
    viewer.document()->documentLayout()->documentSize(); // lays out, which asks for the images
    QImage canvas(300, 400, QImage::Format_ARGB32);
    viewer.render(&canvas);
    QTest::qWait(200);

    auto image_ = [&](const QString &name) {
        return viewer.document()
            ->resource(QTextDocument::ImageResource, QUrl(name))
            .value<QImage>();
    };
    // A blank image, not a null one: given a null one the document loads the name itself.
    for (const QString &name : {fileUrl, QStringLiteral("local.png"), remoteUrl})
        QVERIFY(DocumentResources::isBlank(
            viewer.document()->resource(QTextDocument::ImageResource, QUrl(name))));
    QCOMPARE(image_(dataUrl).pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(server.requestCount(), 0);
    QCOMPARE(colorOf(viewer.document(), QStringLiteral("متن")).rgb(),
             CurrentTheme::get().colors.onSurface.rgb());
}

void TestHtmlViewer::linksOnlyThroughLauncher_data() {
    QTest::addColumn<QString>("href");
    QTest::addColumn<bool>("launched");
    QTest::newRow("https") << "https://kelvora.example/law/1" << true;
    QTest::newRow("tel") << "tel:02112345678" << true;
    QTest::newRow("http") << "http://kelvora.example/" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("relative") << "#part" << false;
}

void TestHtmlViewer::linksOnlyThroughLauncher() {
    QFETCH(QString, href);
    QFETCH(bool, launched);
    auto launcher = FakeUrlLauncher::install();
    HtmlViewer viewer(QStringLiteral("<p><a href=\"%1\">پیوند</a></p>").arg(href));
    viewer.resize(300, 100);
    viewer.show();
    QCoreApplication::processEvents();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));

    // Click in the middle of the link text.
    QTextCursor cursor(viewer.document());
    cursor.setPosition(2);
    const QPoint point = viewer.cursorRect(cursor).center();
    QTest::mouseClick(viewer.viewport(), Qt::LeftButton, {}, point);
    QCOMPARE(launcher->launched.size(), launched ? 1 : 0);
    if (launched)
        QCOMPARE(launcher->launched.first(), QUrl(href));
    QCOMPARE(viewer.source(), QUrl()); // never navigates itself
    UrlLauncher::setInstance(nullptr);
}

void TestHtmlViewer::heightFollowsContent() {
    HtmlViewer viewer(QStringLiteral("<p>کوتاه</p>"));
    QCOMPARE(viewer.height(), HtmlViewer::initialHeight);
    viewer.resize(320, viewer.height());
    viewer.show();
    QCoreApplication::processEvents();
    const int shortHeight = viewer.height();
    QVERIFY2(shortHeight > 10 && shortHeight < HtmlViewer::initialHeight,
             qPrintable(QString::number(shortHeight)));

    const QString sentence = QStringLiteral("بند طولانی برای آزمودن ارتفاع ");
    viewer.setHtmlFragment((QStringLiteral("<p>") + sentence.repeated(4) + "</p>").repeated(30));
    const int longHeight = viewer.height();
    // The text area is exactly as high as the document.
    QCOMPARE(viewer.viewport()->height(), qCeil(viewer.document()->size().height()));
    QVERIFY(viewer.viewport()->height() >= qCeil(viewer.document()->size().height()));
    QVERIFY(longHeight > 30 * shortHeight);

    // Narrower: the lines wrap, so the view grows.
    viewer.resize(160, viewer.height());
    QVERIFY(viewer.height() > longHeight);
}

namespace {

// Waits until every piece asked for is in the document.
bool waitForPieces(const HtmlViewer &viewer) {
    return QTest::qWaitFor(
        [&] {
            return viewer.loadCount() > 0 && viewer.loadedPieceCount() == viewer.shownPieceCount();
        },
        20000);
}

} // namespace

// A run of text without end (cut into many pieces) is not laid out as one ever longer block,
// which every further piece would lay out again whole: it goes on in new blocks, every word
// kept, in order.
void TestHtmlViewer::longRunIsLaidOutInBoundedBlocks() {
    QStringList words;
    for (int i = 0; i < 12000; ++i)
        words.append(QStringLiteral("واژه%1").arg(i));
    // Text outside any element: a piece that goes on with it runs into the block before.
    HtmlViewer viewer(words.join(u' '));
    viewer.resize(600, viewer.height());
    viewer.show();
    QVERIFY(waitForPieces(viewer));
    for (int press = 0; press < 3; ++press) {
        viewer.showMore();
        QVERIFY(waitForPieces(viewer));
    }
    const AnswerHtmlLimits limits;
    QVERIFY(viewer.document()->characterCount() > 4 * limits.maxBlockLength);
    QString shown;
    for (QTextBlock block = viewer.document()->begin(); block.isValid(); block = block.next()) {
        QVERIFY2(block.length() <= limits.maxBlockLength + 2 * limits.chunkLength,
                 qPrintable(QString::number(block.length())));
        shown += block.text() + u' ';
    }
    const QStringList shownWords = shown.split(u' ', Qt::SkipEmptyParts);
    QVERIFY(shownWords.size() > 1000);
    QCOMPARE(shownWords, words.mid(0, shownWords.size()));
}

// A piece still being converted when the page is replaced (another answer, or the same one
// in new colours) never reaches the new page.
void TestHtmlViewer::pieceOfAReplacedPageIsDropped() {
    const auto answer = [](const QString &word) {
        return (QStringLiteral("<p>") + (word + u' ').repeated(40) + QStringLiteral("</p>"))
            .repeated(60);
    };
    HtmlViewer viewer(answer(QStringLiteral("نخست")));
    viewer.resize(600, viewer.height());
    viewer.show();
    QVERIFY(QTest::qWaitFor([&] { return viewer.loadCount() > 0; }));
    QCoreApplication::processEvents(); // the second piece leaves for its conversion
    viewer.setHtmlFragment(answer(QStringLiteral("دوم")));
    QVERIFY(waitForPieces(viewer));
    QVERIFY(viewer.loadedPieceCount() > 1);
    QTest::qWait(100); // anything still on its way has come back
    const QString text = viewer.toPlainText();
    QVERIFY(text.contains(QStringLiteral("دوم")));
    QVERIFY(!text.contains(QStringLiteral("نخست")));
}

// After many presses of "نمایش ادامه" (4,000 paragraphs shown) a narrower window lays the
// answer out again without holding the interface thread (the view is as tall as the whole
// answer, so the text browser alone would lay all of it out in one turn), and the height, the
// text and the selection come out as they would at once.
void TestHtmlViewer::widthChangeOfLongAnswerKeepsTurnsShort() {
    const QString paragraph =
        QStringLiteral("<p>") +
        QStringLiteral("پاراگرافی از پاسخ با چند واژه، تا پایان خط ").repeated(2) +
        QStringLiteral("</p>");
    const QString answer = paragraph.repeated(5000) + QStringLiteral("<p>ته</p>");
    QScrollArea page;
    page.setWidgetResizable(true);
    page.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *viewer = new HtmlViewer(answer);
    page.setWidget(viewer);
    page.resize(700, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(waitForPieces(*viewer));
    while (viewer->document()->blockCount() < 4000) {
        viewer->showMore();
        QVERIFY(waitForPieces(*viewer));
    }
    QVERIFY(viewer->document()->characterCount() >= HtmlViewer::steppedLayoutLength);
    const int wideHeight = viewer->height();
    const QString text = viewer->toPlainText();
    QTextCursor selection(viewer->document());
    selection.setPosition(10);
    selection.setPosition(200, QTextCursor::KeepAnchor);
    viewer->setTextCursor(selection);
    QTest::qWait(50);

    StallWatchdog watchdog;
    for (const int width : {240, 560}) {
        watchdog.beginStep(QStringLiteral("width %1").arg(width));
        page.resize(width, 600);
        QVERIFY(QTest::qWaitFor([&] { return !viewer->isLayingOut(); }, 20000));
        QTest::qWait(50);
        QCOMPARE(viewer->document()->textWidth(), qreal(viewer->viewport()->width()));
        QCOMPARE(viewer->viewport()->height(), qCeil(viewer->document()->size().height()));
        if (width == 240)
            QVERIFY2(viewer->height() > wideHeight, qPrintable(QString::number(viewer->height())));
    }
    QCOMPARE(viewer->toPlainText(), text);
    QCOMPARE(viewer->textCursor().selectedText(), selection.selectedText());
    // The last paragraph is painted where the layout put it.
    const QRectF last =
        viewer->document()->documentLayout()->blockBoundingRect(viewer->document()->lastBlock());
    QVERIFY(last.bottom() <= viewer->viewport()->height());
    // New colours load the page again, piece by piece, as far as it was shown.
    watchdog.beginStep(QStringLiteral("theme"));
    CurrentTheme::instance().set(ThemeConfigs::getDarkThemeData());
    QVERIFY(waitForPieces(*viewer));
    QTest::qWait(50);
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
    QVERIFY(waitForPieces(*viewer));
    QTest::qWait(50);
    watchdog.stop();
    const StallWatchdog::Step worst = watchdog.worst();
    QVERIFY2(worst.longestMs < 150,
             qPrintable(QStringLiteral("%1: %2 ms").arg(worst.name).arg(worst.longestMs)));
    QCOMPARE(viewer->toPlainText(), text);
}

KELVORA_WIDGET_TEST_MAIN(TestHtmlViewer)
#include "tst_html_viewer.moc"
