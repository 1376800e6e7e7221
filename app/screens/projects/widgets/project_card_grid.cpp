/*
 * Lays out the rows of a ProjectListModel as cards in bands of _columns, paints them through one
 * delegate and reports a click or an activating key as projectActivated with the row. _relayout
 * gives each card a height, exact near the view and estimated below it, and _placeFrom turns the
 * heights into _rects and _bandBottoms, both indexed by row and kept in unscrolled content
 * coordinates. _exactRows marks where the exact heights end; it rests on the first card of a band
 * or on the card count, and _measureThrough and _measureMore push it down. Scrolling and resizing
 * measure ahead of the view, because paintEvent only reads the finished layout.
 */
#include "screens/projects/widgets/project_card_grid.h"

#include "screens/projects/widgets/project_card_delegate.h"
#include "screens/projects/widgets/project_list_model.h"
#include "widgets/general/item_view_focus.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace kelvora {

ProjectCardGrid::ProjectCardGrid(QWidget *parent)
    : QAbstractItemView(parent), _delegate(new ProjectCardDelegate(this)) {
    // The base view does not take ownership of a delegate; the parent passed at construction does.
    setItemDelegate(_delegate);
    ItemViewFocus::attach(this);
    // Without selection the current index still moves, and the keyboard and the focus mark work
    // from that.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    // Hover events reach the viewport only with this attribute, and viewportEvent takes the
    // hovered card from them.
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    // Single shot, because _measureMore starts the timer again itself while estimated cards
    // remain.
    _measureTimer.setSingleShot(true);
    connect(&_measureTimer, &QTimer::timeout, this, [this] { _measureMore(); });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT projectActivated(index.row());
    });
}

void ProjectCardGrid::setModel(QAbstractItemModel *model) {
    if (QAbstractItemModel *old = this->model())
        disconnect(old, nullptr, this, nullptr);
    // The base class connects its own slots to the model here. Qt calls slots in connection order,
    // so for each signal they run before the layout connected below.
    QAbstractItemView::setModel(model);
    if (!model)
        return;
    const auto relayout = [this] {
        _relayout();
    };
    connect(model, &QAbstractItemModel::modelReset, this, relayout);
    connect(model, &QAbstractItemModel::rowsInserted, this, relayout);
    connect(model, &QAbstractItemModel::rowsRemoved, this, relayout);
    connect(model, &QAbstractItemModel::layoutChanged, this, relayout);
    // A changed text can change the height of its card and so move the cards below, which is why a
    // data change also runs the whole layout.
    connect(model, &QAbstractItemModel::dataChanged, this, relayout);
    _relayout();
}

// Must agree with _placeFrom, which steps by card width plus columnGap. With 40 pixels of margin
// and gap together, a width of 840 gives two cards of 400. The split is by two whatever larger
// `columns` is passed, and a view narrower than its margins gives 0, not a negative width.
int ProjectCardGrid::cardWidthFor(int width, int columns) {
    if (columns >= 2)
        return std::max(0, (width - outerMargin - columnGap) / 2);
    return std::max(0, width - outerMargin);
}

void ProjectCardGrid::_relayout() {
    // Measuring a title means shaping it, which for thousands of cards took a long turn of the
    // event loop on each load: the cards near the view (and every card measured before) get
    // their exact height now, the rest an estimate that later turns replace from the top, so
    // the cards above the measured ones never move.
    const auto *cards = qobject_cast<const ProjectListModel *>(model());
    _columns = columnsFor(window()->width());
    // Kept so that resizeEvent and showEvent can tell whether the cards were laid out for another
    // width.
    _laidOutWidth = viewport()->width();
    // After a model change the old row number may belong to another card.
    _hoverRow = -1;
    // A model that is not a ProjectListModel counts as empty, so no card is laid out for it.
    const int count = cards ? cards->rowCount() : 0;
    _cardWidth = cardWidthFor(_laidOutWidth, _columns);
    _heights.resize(count);
    // Reaches one view height past the visible part: at offset 600 with a height of 800 the view
    // ends at 1400 and exact heights go down to 2200.
    const int exactTo = verticalOffset() + 2 * std::max(viewport()->height(), 1);
    int y = topMargin;
    int bandHeight = 0;
    _exactRows = count;
    for (int row = 0; row < count; ++row) {
        // The first estimated card takes _exactRows below count, which makes this test fail for
        // the rows after it. The exact cards thus form one unbroken run from the top.
        const bool exact =
            _exactRows == count && (y <= exactTo || ProjectCardDelegate::isMeasured(*cards, row));
        // Goes back to the start of the band, since its height needs all its cards: with two
        // columns, row 5 gives 4. Row 4 is then measured once more later.
        if (!exact && _exactRows == count)
            _exactRows = row - row % _columns;
        _heights[row] = ProjectCardDelegate::cardHeight(*cards, row, _cardWidth, !exact);
        bandHeight = std::max(bandHeight, _heights[row]);
        if (row % _columns == _columns - 1) {
            y += bandHeight + rowGap;
            bandHeight = 0;
        }
    }
    if (_exactRows < count) {
        // The first paint of the new cards goes first, in a turn of its own: measuring in the
        // same pass of the event loop made one turn of both.
        _measureTimer.start(firstMeasureDelayMs);
    } else {
        _measureTimer.stop();
    }
    _placeFrom(0);
    viewport()->update();
}

// Rebuilds the places from the band holding `row` downwards and keeps those above. Cards of a band
// share their top and the bottom of the tallest: at y 50, heights 100 and 120 give both a band
// bottom of 170, and the next band starts rowGap below that.
void ProjectCardGrid::_placeFrom(int row) {
    const int count = int(_heights.size());
    const int first = std::min(row - row % _columns, int(_rects.size()));
    _rects.resize(first);
    _bandBottoms.resize(first);
    _rects.reserve(count);
    _bandBottoms.reserve(count);
    int y = first > 0 ? _bandBottoms[first - 1] + rowGap : topMargin;
    for (int band = first; band < count; band += _columns) {
        int bandHeight = 0;
        for (int column = 0; column < _columns && band + column < count; ++column) {
            _rects.append(QRect(outerMargin / 2 + column * (_cardWidth + columnGap), y, _cardWidth,
                                _heights[band + column]));
            bandHeight = std::max(bandHeight, _heights[band + column]);
        }
        for (int column = 0; column < _columns && band + column < count; ++column)
            _bandBottoms.append(y + bandHeight);
        y += bandHeight + rowGap;
    }
    // The loop adds a gap after the last band too, so it is taken off before the bottom margin
    // goes on.
    _contentHeight = count > 0 ? y - rowGap + bottomMargin : 0;
    // Comes last because a smaller scroll range can change the scroll value, which calls
    // scrollContentsBy and there reads the rects and heights again.
    updateGeometries();
}

// Makes the heights exact from _exactRows to the end of the band of `row`, and returns whether one
// of them differed from its estimate. With two columns, row 5 measures up to and including row 5,
// row 4 up to the same place. A row already exact costs nothing.
bool ProjectCardGrid::_measureThrough(int row) {
    const auto *cards = qobject_cast<const ProjectListModel *>(model());
    const int count = int(_heights.size());
    if (!cards || _exactRows >= count || row < _exactRows)
        return false;
    const int end = std::min(count, row - row % _columns + _columns);
    const int from = _exactRows;
    bool changed = false;
    for (int index = from; index < end; ++index) {
        const int height = ProjectCardDelegate::cardHeight(*cards, index, _cardWidth);
        changed = changed || height != _heights[index];
        _heights[index] = height;
    }
    // Set before _placeFrom, whose scroll range update can lead back into _measureDownTo, which
    // starts from this value.
    _exactRows = end;
    if (_exactRows >= count)
        _measureTimer.stop();
    if (changed)
        _placeFrom(from);
    return changed;
}

void ProjectCardGrid::_measureDownTo(int y) {
    // _placeFrom can move the scroll bar and so call this again through scrollContentsBy; the flag
    // ends that inner call at once.
    if (_measuring || _exactRows >= _heights.size())
        return;
    _measuring = true;
    // Measuring moves the estimated cards: repeat until the cards down to `y` are all exact.
    bool changed = false;
    while (_exactRows < _heights.size() && _rects[_exactRows].top() <= y) {
        const int before = _exactRows;
        changed = _measureThrough(
                      std::min(int(_heights.size()) - 1, _firstRowEndingAfter(y) + _columns)) ||
                  changed;
        // A pass that measured nothing would repeat without end.
        if (_exactRows == before)
            break;
    }
    if (changed)
        viewport()->update();
    _measuring = false;
}

void ProjectCardGrid::_measureMore() {
    const auto *cards = qobject_cast<const ProjectListModel *>(model());
    const int count = int(_heights.size());
    if (!cards || _exactRows >= count)
        return;
    // A share that keeps the turn short; the view stays above the measured cards, so nothing
    // on screen moves.
    QElapsedTimer timer;
    timer.start();
    const int from = _exactRows;
    bool changed = false;
    int index = from;
    // The clock counts only at the start of a band, so a band is never left half measured: with
    // two columns the 4 ms are checked before row 8 and row 10, not before row 9.
    while (index < count && (index % _columns != 0 || timer.nsecsElapsed() < 4'000'000)) {
        const int height = ProjectCardDelegate::cardHeight(*cards, index, _cardWidth);
        changed = changed || height != _heights[index];
        _heights[index] = height;
        ++index;
    }
    _exactRows = index;
    if (changed)
        _placeFrom(from);
    // A zero delay returns to the event loop first, so input and painting get their turn between
    // shares.
    if (_exactRows < count)
        _measureTimer.start(0);
}

void ProjectCardGrid::scrollContentsBy(int dx, int dy) {
    // Cards scrolled into view get their exact height before they are painted.
    _measureDownTo(verticalOffset() + 2 * viewport()->height());
    QAbstractItemView::scrollContentsBy(dx, dy);
}

// Returns the first card of a band, or the card count when `y` is below them all. Bottoms are
// exclusive: with 100, 100, 220, 220, a `y` of 99 gives 0 and 100 gives 2.
int ProjectCardGrid::_firstRowEndingAfter(int y) const {
    // Rows of cards go down the page, so their bottoms only grow: a binary search finds them.
    return int(std::upper_bound(_bandBottoms.cbegin(), _bandBottoms.cend(), y) -
               _bandBottoms.cbegin());
}

// Rects are stored left to right and mirrored only on use, so a change of direction needs no new
// layout.
QRect ProjectCardGrid::_placed(const QRect &ltr) const {
    if (layoutDirection() != Qt::RightToLeft)
        return ltr;
    return QRect(viewport()->width() - ltr.x() - ltr.width(), ltr.y(), ltr.width(), ltr.height());
}

int ProjectCardGrid::verticalOffset() const {
    return verticalScrollBar()->value();
}

void ProjectCardGrid::updateGeometries() {
    QScrollBar *bar = verticalScrollBar();
    bar->setSingleStep(24);
    bar->setPageStep(viewport()->height());
    // The scroll value is a pixel offset: 2000 pixels of content in a view of 800 give a range of
    // 0 to 1200.
    bar->setRange(0, std::max(0, _contentHeight - viewport()->height()));
    QAbstractItemView::updateGeometries();
}

QRect ProjectCardGrid::visualRect(const QModelIndex &index) const {
    // Rows without a place yet give a null rect, which scrollTo takes as nothing to do.
    if (!index.isValid() || index.row() >= _rects.size())
        return {};
    return _placed(_rects[index.row()]).translated(0, -verticalOffset());
}

void ProjectCardGrid::scrollTo(const QModelIndex &index, ScrollHint hint) {
    // The card lands where its exact height puts it.
    if (index.isValid())
        _measureThrough(index.row());
    const QRect rect = visualRect(index);
    if (rect.isNull())
        return;
    QScrollBar *bar = verticalScrollBar();
    const int height = viewport()->height();
    // `rect` is relative to the view, so adding the scroll value gives the place in the content:
    // at value 500, a top of -120 is content 380, and the view scrolls to topMargin above it. For
    // EnsureVisible the top is tested first, so a card taller than the view shows its beginning.
    if (hint == PositionAtTop || (hint == EnsureVisible && rect.top() < 0))
        bar->setValue(bar->value() + rect.top() - topMargin);
    else if (hint == PositionAtBottom || (hint == EnsureVisible && rect.bottom() > height))
        bar->setValue(bar->value() + rect.bottom() - height + bottomMargin);
    else if (hint == PositionAtCenter)
        bar->setValue(bar->value() + rect.center().y() - height / 2);
}

QModelIndex ProjectCardGrid::indexAt(const QPoint &point) const {
    if (!model())
        return {};
    const int y = point.y() + verticalOffset();
    // In the gap between two bands the search gives the lower band, whose top is past `y`, so the
    // loop ends with no card. The space under the shorter card of a band also hits nothing.
    for (int row = _firstRowEndingAfter(y); row < _rects.size() && _rects[row].top() <= y; ++row) {
        if (_placed(_rects[row]).contains(point.x(), y))
            return model()->index(row, 0);
    }
    return {};
}

QModelIndex ProjectCardGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    const int count = model() ? model()->rowCount() : 0;
    if (count == 0)
        return {};
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int next = current;
    switch (cursorAction) {
    case MoveDown:
        // With no current card, adding _columns to -1 would skip the first card in a grid of two
        // columns.
        next = current < 0 ? 0 : current + _columns;
        break;
    case MoveUp:
        next = current - _columns;
        break;
    case MoveNext:
        next = current + 1;
        break;
    case MovePrevious:
        next = current - 1;
        break;
    case MoveRight:
        // In a right-to-left layout the first column is on the right, so moving right goes to the
        // previous row.
        next = rtl ? current - 1 : current + 1;
        break;
    case MoveLeft:
        next = rtl ? current + 1 : current - 1;
        break;
    case MoveHome:
        next = 0;
        break;
    case MoveEnd:
        next = count - 1;
        break;
    case MovePageDown:
        next = current + 4 * _columns;
        break;
    case MovePageUp:
        next = current - 4 * _columns;
        break;
    }
    // Steps past either end stop at the first or last card: with five cards in two columns, down
    // from row 3 gives 5 and lands on row 4.
    return model()->index(std::clamp(next, 0, count - 1), 0);
}

// QAbstractItemView requires this method. `rect` is in viewport coordinates, as are the rects of
// visualRect.
void ProjectCardGrid::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) {
    QItemSelection selection;
    for (int row = 0; row < _rects.size(); ++row) {
        if (visualRect(model()->index(row, 0)).intersects(rect))
            selection.select(model()->index(row, 0), model()->index(row, 0));
    }
    selectionModel()->select(selection, command);
}

QRegion ProjectCardGrid::visualRegionForSelection(const QItemSelection &selection) const {
    QRegion region;
    for (const QModelIndex &index : selection.indexes())
        region += visualRect(index);
    return region;
}

void ProjectCardGrid::paintEvent(QPaintEvent *event) {
    if (!model() || _rects.isEmpty())
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.direction = layoutDirection();
    const QRect exposed = event->rect();
    const QModelIndex current = currentIndex();
    const int top = exposed.top() + verticalOffset();
    const int bottom = exposed.bottom() + verticalOffset();
    // Shadows reach a little beyond a card: include the neighbours of the exposed band.
    const int reach = rowGap;
    for (int row = _firstRowEndingAfter(top - reach);
         row < _rects.size() && _rects[row].top() <= bottom + reach; ++row) {
        const QModelIndex index = model()->index(row, 0);
        option.rect = _placed(_rects[row]).translated(0, -verticalOffset());
        // Assigned afresh for each card, or the hover and focus flags of one would carry over to
        // the next.
        option.state = QStyle::State_Enabled;
        if (row == _hoverRow)
            option.state |= QStyle::State_MouseOver;
        if (hasFocus() && index == current)
            option.state |= QStyle::State_HasFocus;
        _delegate->paint(&painter, option, index);
    }
}

void ProjectCardGrid::resizeEvent(QResizeEvent *event) {
    QAbstractItemView::resizeEvent(event);
    // Another card width can break the texts into other lines, so the heights have to be worked
    // out again; a change of height alone does not need that.
    if (viewport()->width() != _laidOutWidth || columnsFor(window()->width()) != _columns) {
        _relayout();
        return;
    }
    // A taller view shows cards that may still be estimated.
    _measureDownTo(verticalOffset() + 2 * viewport()->height());
    // _measureDownTo updates the scroll range only when a card height changed, but the range and
    // page step also depend on the view height.
    updateGeometries();
}

void ProjectCardGrid::showEvent(QShowEvent *event) {
    QAbstractItemView::showEvent(event);
    // The view may have been placed in another window since the last layout, so the watched window
    // and the column count are both checked on show.
    _watchWindow();
    if (columnsFor(window()->width()) != _columns || viewport()->width() != _laidOutWidth)
        _relayout();
}

void ProjectCardGrid::_watchWindow() {
    QWidget *top = window();
    // When this view is itself the window, its own resizeEvent already covers the change.
    if (top == _watchedWindow || top == this)
        return;
    if (_watchedWindow)
        _watchedWindow->removeEventFilter(this);
    _watchedWindow = top;
    top->installEventFilter(this);
}

// Qt sends the resize event after the new size is set, so window()->width() is already current
// here.
bool ProjectCardGrid::eventFilter(QObject *watched, QEvent *event) {
    // The column count follows the window, which can change width while this view does not
    // (the page width is capped on wide windows).
    if (watched == _watchedWindow && event->type() == QEvent::Resize &&
        columnsFor(window()->width()) != _columns)
        _relayout();
    return QAbstractItemView::eventFilter(watched, event);
}

void ProjectCardGrid::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    // Taken before the base class, which has its own use for these keys. Without a current card
    // they go on to it.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        currentIndex().isValid()) {
        Q_EMIT projectActivated(currentIndex().row());
        event->accept();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

bool ProjectCardGrid::viewportEvent(QEvent *event) {
    switch (event->type()) {
    case QEvent::HoverMove:
    case QEvent::HoverEnter: {
        const QPoint point = static_cast<QHoverEvent *>(event)->position().toPoint();
        const QModelIndex index = indexAt(point);
        const int row = index.isValid() ? index.row() : -1;
        // Moves within one card repaint nothing; crossing an edge repaints just the card left and
        // the card entered. Row -1 stands for the space between cards.
        if (row != _hoverRow) {
            if (_hoverRow >= 0 && _hoverRow < _rects.size())
                viewport()->update(visualRect(model()->index(_hoverRow, 0)));
            _hoverRow = row;
            if (row >= 0)
                viewport()->update(visualRect(index));
            viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        }
        break;
    }
    case QEvent::HoverLeave:
        if (_hoverRow >= 0 && _hoverRow < _rects.size())
            viewport()->update(visualRect(model()->index(_hoverRow, 0)));
        _hoverRow = -1;
        break;
    default:
        break;
    }
    return QAbstractItemView::viewportEvent(event);
}

} // namespace kelvora
