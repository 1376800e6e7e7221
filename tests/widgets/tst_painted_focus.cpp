/*
 * Checks keyboard focus, accessible names and tooltips for cards and buttons that are not widgets
 * of their own: the grid keeps the focus and moves its current index, and the timeline moves one
 * cursor widget from button to button. A line edit stands before the view and a button after it,
 * so the tests can see Tab enter and leave at both ends. The order of calls matters: init() makes
 * the field, the test adds its view, and _show() then adds the button and shows the window,
 * because Qt's default tab order follows creation. The last test has no such view and covers the
 * focus ring around an ordinary button.
 */
#include "screens/projects/widgets/project_card_grid.h"
#include "screens/projects/widgets/project_list_model.h"
#include "screens/projects/widgets/timeline_focus_cursor.h"
#include "screens/projects/widgets/timeline_list_view.h"
#include "support/program_look.h"
#include "utils/case_timeline.h"
#include "widgets/general/focus_ring_overlay.h"
#include "widgets/general/item_view_focus.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace kelvora;

namespace {

// Rows differ only in id and content. The id is what the timeline test compares to tell which note
// was handed to the edit callback.
TimelineItem noteRow(qint64 id, const QString &content) {
    CaseEntryModel entry;
    entry.id = id;
    entry.caseId = 7;
    entry.entryTypeId = CaseTimeline::noteType;
    entry.content = content;
    // A fixed time keeps the rows independent of the day the test runs.
    entry.createdAt = QDateTime(QDate(2024, 5, 1), QTime(9, 5));
    return CaseTimeline::fromEntry(entry);
}

} // namespace

class TestPaintedFocus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void caseCardsAreTabStopsThatActOnEnterAndSpace();
    void caseCardsAreAnnouncedAsNamedListItems();
    void timelineButtonsAreReachedNamedAndPressed();
    void ringOnlyForKeyboardFocus();

private:
    std::unique_ptr<QWidget> _window;
    QLineEdit *_before = nullptr;
    QPushButton *_after = nullptr;
    QVBoxLayout *_layout = nullptr;

    ProjectCardGrid *_buildGrid(ProjectListModel *model, int cards);
    void _show();
};

// Leaves the window hidden, since the view under test still has to be added before _show().
void TestPaintedFocus::init() {
    _window = std::make_unique<QWidget>();
    _window->resize(700, 800);
    _layout = new QVBoxLayout(_window.get());
    _before = new QLineEdit(_window.get());
    _before->setObjectName(QStringLiteral("before"));
    _layout->addWidget(_before);
}

void TestPaintedFocus::cleanup() {
    _window.reset();
}

void TestPaintedFocus::_show() {
    // Created here and not in init(), so that it comes after the view in the tab order.
    _after = new QPushButton(QStringLiteral("بعدی"), _window.get());
    _after->setObjectName(QStringLiteral("after"));
    _layout->addWidget(_after);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    _window->activateWindow();
    // Being visible is not enough: focusWidget() stays null until the window is active.
    QVERIFY(QTest::qWaitForWindowActive(_window.get()));
}

ProjectCardGrid *TestPaintedFocus::_buildGrid(ProjectListModel *model, int cards) {
    QList<ProjectModel> projects;
    QList<int> rows;
    for (int i = 0; i < cards; ++i) {
        ProjectModel project;
        // Ids start at 100 so that an id cannot be mistaken for a row number in the checks.
        project.id = 100 + i;
        project.title = QStringLiteral("پرونده %1").arg(i);
        project.status = QStringLiteral("new");
        projects.append(project);
        // For 3 cards this gives 0, 1, 2, so each project appears once and in its own order.
        rows.append(i);
    }
    model->reset(projects, rows);
    auto *grid = new ProjectCardGrid(_window.get());
    grid->setModel(model);
    _layout->addWidget(grid, 1);
    return grid;
}

void TestPaintedFocus::caseCardsAreTabStopsThatActOnEnterAndSpace() {
    ProjectListModel model;
    ProjectCardGrid *grid = _buildGrid(&model, 3);
    _show();
    QSignalSpy activated(grid, &ProjectCardGrid::projectActivated);

    _before->setFocus(Qt::TabFocusReason);
    QList<int> rows;
    // The first Tab enters the grid at card 0. The next two move to cards 1 and 2 while the grid
    // itself keeps the focus.
    for (int step = 0; step < 3; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), grid);
        rows.append(grid->currentIndex().row());
    }
    QCOMPARE(rows, (QList<int>{0, 1, 2}));
    QTest::keyClick(grid, Qt::Key_Space);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(activated.size(), 2);
    // The signal carries the row of the card. The id of this project would be 102.
    QCOMPARE(activated.at(0).at(0).toInt(), 2);
    QCOMPARE(activated.at(1).at(0).toInt(), 2);

    // Past the last card: on to the next control; back with Shift+Tab into the last card.
    QTest::keyClick(grid, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), _after);
    QTest::keyClick(_after, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), grid);
    QCOMPARE(grid->currentIndex().row(), 2);
    // Two steps back lead from card 2 to card 0, and only a third one leaves the grid.
    QTest::keyClick(grid, Qt::Key_Backtab);
    QTest::keyClick(grid, Qt::Key_Backtab);
    QCOMPARE(grid->currentIndex().row(), 0);
    QTest::keyClick(grid, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), _before);
    // Entering again with Tab starts at the first card, wherever the cursor was left.
    QTest::keyClick(_before, Qt::Key_Tab);
    QCOMPARE(grid->currentIndex().row(), 0);
}

void TestPaintedFocus::caseCardsAreAnnouncedAsNamedListItems() {
    ProjectListModel model;
    ProjectCardGrid *grid = _buildGrid(&model, 2);
    _show();
    QSignalSpy activated(grid, &ProjectCardGrid::projectActivated);
    // Qt owns the interfaces it returns from this query, so they are not deleted here.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(grid);
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->childCount(), 2);
    for (int row = 0; row < 2; ++row) {
        QAccessibleInterface *card = list->child(row);
        QVERIFY(card);
        QCOMPARE(card->role(), QAccessible::ListItem);
        QCOMPARE(card->text(QAccessible::Name), QStringLiteral("پرونده %1").arg(row));
        QVERIFY(!card->text(QAccessible::Description).isEmpty()); // status, client, court
        // child() and indexOfChild() have to be inverses of each other.
        QCOMPARE(list->indexOfChild(card), row);
        // Accessible rectangles are in screen coordinates, so the grid's own area is mapped to the
        // screen before the two are compared.
        QVERIFY(card->rect().intersects(QRect(grid->mapToGlobal(QPoint(0, 0)), grid->size())));
    }
    _before->setFocus(Qt::TabFocusReason);
    // The first Tab reaches card 0 and the second card 1, so the focused child must be the second
    // one.
    QTest::keyClick(_before, Qt::Key_Tab);
    QTest::keyClick(grid, Qt::Key_Tab);
    QCOMPARE(list->focusChild(), list->child(1));
    QVERIFY(list->child(1)->state().focused);
    QVERIFY(!list->child(0)->state().focused);

    // A screen reader's press opens the card as Enter does.
    QAccessibleActionInterface *actions = list->child(0)->actionInterface();
    QVERIFY(actions);
    // The focus is on card 1 while the press goes to card 0. The action must open the card it
    // belongs to and not the current one.
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 0);
}

void TestPaintedFocus::timelineButtonsAreReachedNamedAndPressed() {
    auto *timeline = new TimelineListView(_window.get());
    QList<NoteModel> edited;
    // The callback collects each note it is given, so the list shows both how often editing was
    // asked for and for which note.
    timeline->setOnEditNote([&edited](const NoteModel &note) { edited.append(note); });
    timeline->setRows(
        {noteRow(11, QStringLiteral("یادداشت اول")), noteRow(12, QStringLiteral("یادداشت دوم"))});
    _layout->addWidget(timeline, 1);
    _show();
    TimelineFocusCursor *cursor = timeline->focusCursor();

    // The add row's buttons come first, then every card's buttons in reading order.
    _before->setFocus(Qt::TabFocusReason);
    QWidget *focus = _before;
    // Tabs through whatever lies between the field and the cursor. The limit of 10 ends the loop
    // if the cursor is never reached, and the comparison after it then fails.
    for (int guard = 0; guard < 10 && focus != cursor; ++guard) {
        QTest::keyClick(focus, Qt::Key_Tab);
        focus = QApplication::focusWidget();
    }
    QCOMPARE(focus, cursor);
    QList<std::pair<int, TimelineFocusCursor::Target>> reached;
    // Each round checks one button and tabs on, until the focus leaves the cursor. The size limit
    // stops a cursor that never lets go.
    while (QApplication::focusWidget() == cursor && reached.size() < 10) {
        reached.append({cursor->row(), cursor->target()});
        const TimelineCardLayout &layout = timeline->rowLayout(cursor->row());
        // One name serves as the expected value for both the accessible name and the tooltip, so
        // the two cannot drift apart.
        const QString name = TimelineFocusCursor::targetName(layout, cursor->target());
        QVERIFY(!name.isEmpty());
        QCOMPARE(QAccessible::queryAccessibleInterface(cursor)->text(QAccessible::Name), name);
        QCOMPARE(QAccessible::queryAccessibleInterface(cursor)->role(), QAccessible::Button);
        // Polled because a tooltip may appear only after a delay.
        QTRY_VERIFY(QToolTip::isVisible() && QToolTip::text() == name);
        // The cursor stands over the button it has reached.
        const QRect button = layout.targetRect(cursor->target())
                                 .toAlignedRect()
                                 .translated(timeline->rowRect(cursor->row()).topLeft())
                                 .translated(0, -timeline->verticalScrollBar()->value());
        QVERIFY(cursor->geometry().contains(button));
        if (cursor->target() == TimelineFocusCursor::Target::edit) {
            const int before = int(edited.size());
            // Space has to act as one real click of the cursor and call the edit callback once,
            // with the note of the row the cursor is on.
            QSignalSpy clicks(cursor, &QAbstractButton::clicked);
            QTest::keyClick(cursor, Qt::Key_Space);
            QCOMPARE(clicks.size(), 1);
            QCOMPARE(edited.size(), before + 1);
            QCOMPARE(edited.last().id, timeline->rows().at(cursor->row()).note->id);
        }
        QTest::keyClick(cursor, Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), _after);
    // Each card's buttons, each once, card by card.
    QVERIFY(reached.size() >= 4);
    // Compares neighbours: the row may stay or grow but not fall, and the same button may not come
    // twice in succession.
    for (int i = 1; i < reached.size(); ++i)
        QVERIFY(reached[i].first >= reached[i - 1].first && reached[i] != reached[i - 1]);
    // Two notes with one edit button each.
    QCOMPARE(edited.size(), 2);
}

void TestPaintedFocus::ringOnlyForKeyboardFocus() {
    _show();
    _after->setToolTip(QStringLiteral("رفتن به صفحهٔ بعد"));
    QWidget *ring = nullptr;
    QTest::mouseClick(_after, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), _after);
    // There may be no ring yet or a hidden one; both mean that a mouse click shows none.
    ring = FocusRingOverlay::ringOf(_window.get());
    QVERIFY(!ring || !ring->isVisible());

    _before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(_before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), _after);
    ring = FocusRingOverlay::ringOf(_window.get());
    QVERIFY(ring && ring->isVisible());
    // The button's rectangle in window coordinates. The ring must contain it without being equal
    // to it, so it reaches beyond the button.
    const QRect button(_after->mapTo(_window.get(), QPoint(0, 0)), _after->size());
    QVERIFY(ring->geometry().contains(button));
    QVERIFY(ring->geometry() != button);
    // Its tooltip shows as it would on hover.
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), _after->toolTip());
    // A text field marks its focus itself.
    QTest::keyClick(_after, Qt::Key_Tab);
    // The button is last in the tab order, so Tab wraps round to the field.
    QCOMPARE(QApplication::focusWidget(), _before);
    QVERIFY(!ring->isVisible());
}

KELVORA_WIDGET_TEST_MAIN(TestPaintedFocus)
#include "tst_painted_focus.moc"
