/*
 * Checks how CollapsibleAnswerView shows an answer: as one panel per h3 section, or in a single
 * viewer when there are no usable sections. Most tests build a view from the same three-section
 * answer and reach its parts through sectionBody, wholeAnswerViewer or the header's object name,
 * which ends in the section's index. Page text is mostly polled for, because it need not be loaded
 * when the view is constructed. The current theme is shared by the whole process, so init puts the
 * light one back before each test.
 */
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "support/program_look.h"
#include "widgets/collapsible_answer_view.h"
#include "widgets/html_viewer.h"

#include <QAbstractButton>
#include <QTextBlock>
#include <QTextFrame>
#include <QtTest>

using namespace kelvora;

namespace {

// The middle title has a non-joiner and a doubled space, so it is picked as the open section only
// if titles are normalized before they are compared.
const QString threeSections = QStringLiteral(
    "<p>مقدمه‌ای که نشان داده نمی‌شود</p><h3>خلاصه</h3><p>متن "
    "خلاصه</p>"
    "<h3>تحلیل\u200Cو  استدلال</h3><p>استدلال <strong>مهم</strong></p><ul><li>بند</li></ul>"
    "<h3>نتیجه</h3><p>متن نتیجه</p>");

// Returns the text colour of the first fragment that contains `needle`, or an invalid colour if
// there is none. A fragment holds text of one format, so a needle that runs from plain into bold
// text is not found.
QColor colorOf(QTextDocument *document, const QString &needle) {
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(needle))
                return it.fragment().charFormat().foreground().color();
    return QColor();
}

} // namespace

class TestCollapsibleAnswerView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void sectionsWithExpandedAnalysis();
    void headerTogglesAndBuildsBodyOnce();
    void withoutSectionsWholeAnswer_data();
    void withoutSectionsWholeAnswer();
    void sectionBodyRules();
    void backgroundChangesWhileShown();
};

// Runs before every test function and data row; without it the dark theme set by sectionBodyRules
// would carry over to the tests after it.
void TestCollapsibleAnswerView::init() {
    CurrentTheme::instance().set(ThemeConfigs::getLightThemeData());
}

void TestCollapsibleAnswerView::sectionsWithExpandedAnalysis() {
    CollapsibleAnswerView view(threeSections, Qt::white);
    QCOMPARE(view.panelCount(), 3);
    QCOMPARE(view.initialSectionIndex(), 1);
    QVERIFY(!view.isExpanded(0));
    QVERIFY(view.isExpanded(1));
    QVERIFY(!view.isExpanded(2));
    QVERIFY(!view.wholeAnswerViewer());
    // Collapsed panels have built nothing yet; the open one shows its section only.
    QVERIFY(!view.sectionBody(0) && !view.sectionBody(2));
    QVERIFY(view.sectionBody(1));
    view.sectionBody(1)->setHtmlFragment(view.sectionBody(1)->htmlFragment());
    // Read without polling, right after the fragment was set again.
    const QString shown = view.sectionBody(1)->toPlainText();
    QVERIFY(shown.contains(QStringLiteral("استدلال مهم")));
    QVERIFY(shown.contains(QStringLiteral("بند")));
    QVERIFY(!shown.contains(QStringLiteral("نتیجه")));
    QVERIFY(!shown.contains(QStringLiteral("مقدمه")));
    auto *header = view.findChild<QAbstractButton *>(QStringLiteral("answer-section-header-1"));
    QVERIFY(header);
    // The header shows the title as it was written; normalizing serves the comparison only.
    QCOMPARE(header->text(), QStringLiteral("تحلیل\u200Cو  استدلال"));
}

void TestCollapsibleAnswerView::headerTogglesAndBuildsBodyOnce() {
    CollapsibleAnswerView view(threeSections, Qt::white);
    view.resize(400, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *header = view.findChild<QAbstractButton *>(QStringLiteral("answer-section-header-0"));
    QVERIFY(header);
    QTest::mouseClick(header, Qt::LeftButton);
    QVERIFY(view.isExpanded(0));
    // The first click has built the body. The pointer is kept to prove that closing merely hides
    // it and that reopening shows the same object.
    HtmlViewer *body = view.sectionBody(0);
    QVERIFY(body && body->isVisible());
    QTRY_VERIFY(body->toPlainText().contains(QStringLiteral("متن خلاصه")));
    QTest::mouseClick(header, Qt::LeftButton);
    QVERIFY(!view.isExpanded(0));
    QVERIFY(!body->isVisible());
    QTest::mouseClick(header, Qt::LeftButton);
    QCOMPARE(view.sectionBody(0), body);
    QVERIFY(body->isVisible());
    QVERIFY(view.isExpanded(1)); // panels open and close independently
}

void TestCollapsibleAnswerView::withoutSectionsWholeAnswer_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("no h3") << QStringLiteral("<h2>عنوان</h2><p>پاسخ کامل</p>");
    // The blank heading yields no section, so the view falls back to the whole answer instead of
    // showing nothing.
    QTest::newRow("only a blank h3") << QStringLiteral("<h3> </h3><p>پاسخ کامل</p>");
}

void TestCollapsibleAnswerView::withoutSectionsWholeAnswer() {
    QFETCH(QString, answer);
    CollapsibleAnswerView view(answer, QColor(0x20, 0x30, 0x40));
    QCOMPARE(view.panelCount(), 0);
    HtmlViewer *viewer = view.wholeAnswerViewer();
    QVERIFY(viewer);
    // The answer reaches the viewer unchanged, blank heading included.
    QCOMPARE(viewer->htmlFragment(), answer);
    QCOMPARE(viewer->backgroundColor(), QColor(0x20, 0x30, 0x40));
    QTRY_VERIFY(viewer->toPlainText().contains(QStringLiteral("پاسخ کامل")));
}

void TestCollapsibleAnswerView::sectionBodyRules() {
    const Theme dark = ThemeConfigs::getDarkThemeData();
    // Set before the view is constructed, so that its pages are built with the dark colours.
    CurrentTheme::instance().set(dark);
    CollapsibleAnswerView view(threeSections, Qt::black);
    HtmlViewer *body = view.sectionBody(1);
    QTRY_VERIFY(body->loadCount() > 0);
    // rgb() leaves the alpha out of the comparison.
    QCOMPARE(colorOf(body->document(), QStringLiteral("استدلال")).rgb(),
             dark.colors.onSurface.rgb());
    QCOMPARE(colorOf(body->document(), QStringLiteral("مهم")).rgb(), dark.colors.primary.rgb());
    for (QTextBlock block = body->document()->begin(); block.isValid(); block = block.next()) {
        // The mask removes the vertical flags, which would otherwise make the comparison fail.
        // List items are blocks too, so the rule covers them as well.
        QCOMPARE(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
        QCOMPARE(block.blockFormat().layoutDirection(), Qt::RightToLeft);
    }
    const QString page = CollapsibleAnswerView::buildHtml(QStringLiteral("<p>x</p>"), dark.colors);
    QVERIFY(page.contains(QStringLiteral("<body><p>x</p></body>")));
    QVERIFY(page.contains(QStringLiteral("em { font-style: italic; }")));
}

// A theme change while the answer is shown: the gaps between the sections and the page of the
// whole answer's viewer take the new surface, not the one the view was built with.
void TestCollapsibleAnswerView::backgroundChangesWhileShown() {
    const QColor light(0xF4, 0xF5, 0xF7), dark(0x1D, 0x25, 0x32);
    CollapsibleAnswerView sectioned(threeSections, light);
    sectioned.resize(500, 400);
    // Changed after construction, so a view that kept its first colour would fail here.
    sectioned.setBackgroundColor(dark);
    const QImage image = sectioned.grab().toImage();
    // Below the last panel nothing but the view's own background is drawn.
    QCOMPARE(image.pixelColor(4, image.height() - 2), dark);

    CollapsibleAnswerView whole(QStringLiteral("<p>پاسخ بدون بخش</p>"), light);
    QVERIFY(whole.wholeAnswerViewer());
    whole.setBackgroundColor(dark);
    whole.resize(500, 200);
    const QImage wholeImage = whole.grab().toImage();
    // A pixel near the bottom left corner, away from the right-to-left text, shows the page colour
    // alone.
    QCOMPARE(wholeImage.pixelColor(2, wholeImage.height() - 2), dark);
}

KELVORA_WIDGET_TEST_MAIN(TestCollapsibleAnswerView)
#include "tst_collapsible_answer_view.moc"
