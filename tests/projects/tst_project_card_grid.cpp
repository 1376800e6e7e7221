// How the case list lays out thousands of cards: the cards near the view get their exact
// height on the load's turn, the others over later turns, and a card scrolled or jumped into
// view is exact before it is painted.
#include "models/project_model.h"
#include "screens/projects/widgets/project_card_delegate.h"
#include "screens/projects/widgets/project_card_grid.h"
#include "screens/projects/widgets/project_list_model.h"
#include "support/program_look.h"
#include "widgets/general/app_fonts.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace kelvora;

namespace {

constexpr int caseCount = 3000;

// Titles whose length misjudges their width: many wide letters that wrap although few, and
// many narrow ones that fit although many. An estimated card is one title line off.
QList<ProjectModel> misleadingCases() {
    QList<ProjectModel> cases;
    for (int i = 0; i < caseCount; ++i) {
        ProjectModel item;
        item.id = i + 1;
        item.title = i % 2 ? QString(60, QLatin1Char('W')) : QString(110, QLatin1Char('i'));
        item.status = QStringLiteral("New");
        item.clientName = QStringLiteral("علی رضایی");
        item.courtName = QStringLiteral("دادگاه خانواده");
        cases.append(item);
    }
    return cases;
}

QList<int> allRows() {
    QList<int> rows;
    for (int i = 0; i < caseCount; ++i)
        rows.append(i);
    return rows;
}

} // namespace

class TestProjectCardGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void loadMeasuresTheViewNowAndTheRestLater();
    void cardsJumpedToAreExact();
    void aTallerViewIsExact();

private:
    // Every card in view has the height its texts need.
    void verifyViewExact();

    std::unique_ptr<QWidget> _window;
    ProjectCardGrid *_grid = nullptr;
    std::unique_ptr<ProjectListModel> _model;
};

void TestProjectCardGrid::initTestCase() {
    AppFonts::registerStartupFonts();
}

void TestProjectCardGrid::init() {
    _window = std::make_unique<QWidget>();
    _window->setLayoutDirection(Qt::RightToLeft);
    _window->resize(800, 600);
    auto *layout = new QVBoxLayout(_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    _grid = new ProjectCardGrid;
    layout->addWidget(_grid);
    _model = std::make_unique<ProjectListModel>();
    _grid->setModel(_model.get());
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    _model->reset(misleadingCases(), allRows());
}

void TestProjectCardGrid::cleanup() {
    _window.reset();
    _model.reset();
}

void TestProjectCardGrid::verifyViewExact() {
    const QRect view = _grid->viewport()->rect();
    const int width = ProjectCardGrid::cardWidthFor(_grid->viewport()->width(), _grid->columns());
    int shown = 0;
    for (int row = 0; row < caseCount; ++row) {
        const QRect rect = _grid->visualRect(_model->index(row, 0));
        if (!rect.intersects(view))
            continue;
        ++shown;
        QCOMPARE(rect.height(), ProjectCardDelegate::cardHeight(*_model, row, width));
    }
    QVERIFY(shown > 0);
}

void TestProjectCardGrid::loadMeasuresTheViewNowAndTheRestLater() {
    const int width = ProjectCardGrid::cardWidthFor(_grid->viewport()->width(), _grid->columns());
    // The fixture misleads the estimate for both kinds of title.
    ProjectListModel probe;
    probe.reset(misleadingCases().mid(0, 2), {0, 1});
    for (const int row : {0, 1}) {
        const int estimated = ProjectCardDelegate::cardHeight(probe, row, width, true);
        QVERIFY(estimated != ProjectCardDelegate::cardHeight(probe, row, width));
    }
    QVERIFY(!ProjectCardDelegate::isMeasured(*_model, caseCount - 1));
    QVERIFY(!_grid->isFullyMeasured());
    verifyViewExact();
    if (QTest::currentTestFailed())
        return;
    const int estimatedHeight = _grid->contentHeight();

    QTRY_VERIFY_WITH_TIMEOUT(_grid->isFullyMeasured(), 10000);
    // Each card as high as its texts need, one under the other.
    int y = ProjectCardGrid::topMargin;
    for (int row = 0; row < caseCount; ++row) {
        const QRect rect = _grid->visualRect(_model->index(row, 0))
                               .translated(0, _grid->verticalScrollBar()->value());
        QCOMPARE(rect.top(), y);
        QCOMPARE(rect.height(), ProjectCardDelegate::cardHeight(*_model, row, width));
        y = rect.bottom() + 1 + ProjectCardGrid::rowGap;
    }
    QCOMPARE(_grid->contentHeight(), y - ProjectCardGrid::rowGap + ProjectCardGrid::bottomMargin);
    QVERIFY(_grid->contentHeight() != estimatedHeight);
    QCOMPARE(_grid->verticalScrollBar()->maximum(),
             _grid->contentHeight() - _grid->viewport()->height());
}

void TestProjectCardGrid::cardsJumpedToAreExact() {
    QVERIFY(!_grid->isFullyMeasured());
    // Dragging the scroll bar to the end before the later turns ran.
    QScrollBar *bar = _grid->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    verifyViewExact();
    if (QTest::currentTestFailed())
        return;
    bar->setValue(bar->maximum());
    verifyViewExact();
    if (QTest::currentTestFailed())
        return;
    const QRect last = _grid->visualRect(_model->index(caseCount - 1, 0));
    QVERIFY(last.intersects(_grid->viewport()->rect()));

    // Back at the top, the keyboard's End key brings the last card into view, exact.
    bar->setValue(0);
    _model->reset(misleadingCases(), allRows());
    QVERIFY(!_grid->isFullyMeasured());
    _grid->scrollTo(_model->index(caseCount - 1, 0));
    verifyViewExact();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(
        _grid->visualRect(_model->index(caseCount - 1, 0)).intersects(_grid->viewport()->rect()));
}

void TestProjectCardGrid::aTallerViewIsExact() {
    // A short view gets its cards, then grows to the height of the screen; at the same width
    // nothing is laid out again, but the cards the taller view adds are measured.
    _window->resize(_window->width(), 200);
    _model->reset(misleadingCases(), allRows());
    QVERIFY(!_grid->isFullyMeasured());
    _window->resize(_window->width(), 600);
    QCOMPARE(_grid->viewport()->height(), 600);
    QVERIFY(!_grid->isFullyMeasured());
    verifyViewExact();
}

KELVORA_WIDGET_TEST_MAIN(TestProjectCardGrid)
#include "tst_project_card_grid.moc"
