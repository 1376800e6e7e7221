// Answers and briefs as a right-to-left page under the program's own look: headings and
// section titles at the start (right) side, and a page that is not drawn as a text field.
#include "support/program_look.h"
#include "widgets/collapsible_answer_view.h"
#include "widgets/html_viewer.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtTest>

using namespace kelvora;

namespace {

const QString headings = QStringLiteral(
    "<h1>لایحه</h1><p>متن نخست لایحه که چند کلمه دارد.</p><h2>شرح ماجرا</h2><p>متن دوم.</p>"
    "<h3>مواد قانونی</h3><ul><li>ماده</li></ul><h4>خواسته</h4><p>متن پایانی.</p>");

const QString sections = QStringLiteral("<h3>خلاصه</h3><p>متن خلاصه</p>"
                                        "<h3>تحلیل و استدلال</h3><p>استدلال</p>");

// Where the first line of each heading block ends on the right, against the text width.
QList<std::pair<int, qreal>> headingRightEdges(QTextDocument *document) {
    QList<std::pair<int, qreal>> edges;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 0 || !block.layout() ||
            block.layout()->lineCount() == 0)
            continue;
        const QRectF line = block.layout()->lineAt(0).naturalTextRect();
        edges.append({block.blockFormat().headingLevel(), line.right()});
    }
    return edges;
}

// The leftmost and rightmost columns of dark ink in `image`.
std::pair<int, int> inkColumns(const QImage &image) {
    int left = -1, right = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y).lightness() < 128) {
                left = left < 0 ? x : left;
                right = x;
                break;
            }
    return {left, right};
}

} // namespace

class TestAnswerDirection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void headingsStartAtTheRight_data();
    void headingsStartAtTheRight();
    void sectionTitlesStartAtTheRight();
    void pagesAreNotTextFields();
};

void TestAnswerDirection::headingsStartAtTheRight_data() {
    QTest::addColumn<bool>("sectionBody");
    QTest::newRow("viewer") << false;
    QTest::newRow("section body") << true;
}

void TestAnswerDirection::headingsStartAtTheRight() {
    QFETCH(bool, sectionBody);
    std::unique_ptr<QWidget> owner;
    HtmlViewer *viewer = nullptr;
    if (sectionBody) {
        auto *view = new CollapsibleAnswerView(QStringLiteral("<h3>متن</h3>") + headings, {});
        owner.reset(view);
        view->resize(600, 900);
        view->show();
        view->setExpanded(0, true);
        viewer = view->sectionBody(0);
    } else {
        viewer = new HtmlViewer(headings);
        owner.reset(viewer);
        viewer->resize(600, 400);
        viewer->show();
    }
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowExposed(owner.get()));
    QTRY_VERIFY(viewer->toPlainText().contains(QStringLiteral("شرح ماجرا")));
    const qreal width = viewer->document()->textWidth();
    QVERIFY(width > 300);
    const auto edges = headingRightEdges(viewer->document());
    QVERIFY(edges.size() >= 2);
    for (const auto &[level, right] : edges)
        QVERIFY2(
            right >= width - 2,
            qPrintable(QStringLiteral("h%1 ends at %2 of %3").arg(level).arg(right).arg(width)));
}

void TestAnswerDirection::sectionTitlesStartAtTheRight() {
    CollapsibleAnswerView view(sections, Qt::white);
    view.resize(600, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *header = view.findChild<QAbstractButton *>(QStringLiteral("answer-section-header-1"));
    QVERIFY(header);
    // The chevron is at the left (end) side, so the rightmost ink is the title's: it starts
    // at the header's start padding.
    const auto [left, right] = inkColumns(header->grab().toImage());
    QVERIFY2(right >= header->width() - 24,
             qPrintable(QStringLiteral("ink up to %1 of %2").arg(right).arg(header->width())));
    QVERIFY(left < 60); // the chevron
}

void TestAnswerDirection::pagesAreNotTextFields() {
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *view = new CollapsibleAnswerView(sections, Qt::white, &window);
    auto *alone = new HtmlViewer(headings, {}, &window);
    layout->addWidget(view);
    layout->addWidget(alone);
    window.resize(600, 800);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    HtmlViewer *body = view->sectionBody(view->initialSectionIndex());
    QVERIFY(body);
    for (HtmlViewer *viewer : {body, alone}) {
        // No outline, no padding, and none on focus either: the page reaches its edges.
        QCOMPARE(viewer->viewport()->geometry(), viewer->rect());
        viewer->setFocus();
        QTRY_VERIFY(viewer->hasFocus());
        QCOMPARE(viewer->viewport()->geometry(), viewer->rect());
        QCOMPARE(viewer->frameWidth(), 0);
    }
}

KELVORA_WIDGET_TEST_MAIN(TestAnswerDirection)
#include "tst_answer_direction.moc"
