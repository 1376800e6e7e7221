/*
 * Lays out model rows as equal tiles in a fixed number of columns and makes the widget exactly as
 * tall as its content, leaving scrolling to the page around it. Painting, hit testing and keyboard
 * movement all rest on tileRect(), which also mirrors the columns for right-to-left layouts. A
 * left press, a one-shot timer and the release together tell a tap from a long press or a drag.
 * The grid keeps no selection: it emits requests with a row number, and the receiver decides what
 * they mean.
 */
#include "screens/projects/widgets/case_file_grid.h"
#include "widgets/general/item_view_focus.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <cmath>

namespace kelvora {

CaseFileGrid::CaseFileGrid(QWidget *parent)
    : QAbstractItemView(parent), _longPress(new QTimer(this)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setMouseTracking(false);
    ItemViewFocus::attach(this);
    _longPress->setSingleShot(true);
    _longPress->setInterval(longPressMs);
    // The flag stops the release that follows from counting as a second gesture. _pressed is a
    // persistent index, so it turns invalid if its row is removed during the press, and nothing is
    // emitted.
    connect(_longPress, &QTimer::timeout, this, [this] {
        if (!_pressed.isValid())
            return;
        _longPressFired = true;
        Q_EMIT selectionToggleRequested(_pressed.row());
    });
}

// Spacing lies only between columns. With 3 columns and a spacing of 10, for instance, a viewport
// of 320 gives (320 - 20) / 3 = 100. Integer division may leave a pixel or two unused at the end
// of a line.
QSize CaseFileGrid::tileSize() const {
    const int width = qMax(0, (viewport()->width() - (columns - 1) * spacing) / columns);
    return QSize(width, int(std::floor(width / aspectRatio)));
}

QRect CaseFileGrid::tileRect(int row) const {
    const QSize tile = tileSize();
    const int column = row % columns;
    const int line = row / columns;
    const QRect leftToRight(column * (tile.width() + spacing), line * (tile.height() + spacing),
                            tile.width(), tile.height());
    return QStyle::visualRect(layoutDirection(), viewport()->rect(), leftToRight);
}

int CaseFileGrid::contentHeight() const {
    const int count = model() ? model()->rowCount(rootIndex()) : 0;
    if (count == 0)
        return 0;
    // Rounds up so that a partly filled line counts: 7 tiles in 3 columns give (7 + 2) / 3 = 3
    // lines, with two gaps between them.
    const int lines = (count + columns - 1) / columns;
    return lines * tileSize().height() + (lines - 1) * spacing;
}

QRect CaseFileGrid::visualRect(const QModelIndex &index) const {
    if (!index.isValid())
        return {};
    return tileRect(index.row());
}

QModelIndex CaseFileGrid::indexAt(const QPoint &point) const {
    if (!model())
        return {};
    const int count = model()->rowCount(rootIndex());
    const QSize tile = tileSize();
    if (tile.isEmpty())
        return {};
    // The row and column under the point; the gaps between tiles belong to no tile.
    const int line = point.y() / (tile.height() + spacing);
    // The columns are tried one by one instead of dividing x, because tileRect() already accounts
    // for mirroring.
    for (int column = 0; column < columns; ++column) {
        const int row = line * columns + column;
        if (row < count && tileRect(row).contains(point))
            return model()->index(row, 0, rootIndex());
    }
    return {};
}

void CaseFileGrid::scrollTo(const QModelIndex &, ScrollHint) {
    // The page around the grid scrolls; nothing to do here.
}

QSize CaseFileGrid::sizeHint() const {
    return QSize(QAbstractItemView::sizeHint().width(), contentHeight());
}

// Left and right follow the screen, so in a right-to-left layout left goes to the next row number.
// The result is clamped to the model: with 7 tiles in 3 columns, down from row 5 gives 8 and lands
// on 6. Actions not listed keep the current row.
QModelIndex CaseFileGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    if (!model() || model()->rowCount(rootIndex()) == 0)
        return {};
    const int count = model()->rowCount(rootIndex());
    int row = currentIndex().isValid() ? currentIndex().row() : 0;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (cursorAction) {
    case MoveLeft:
        row += rtl ? 1 : -1;
        break;
    case MoveRight:
        row += rtl ? -1 : 1;
        break;
    case MoveUp:
        row -= columns;
        break;
    case MoveDown:
        row += columns;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    default:
        break;
    }
    return model()->index(qBound(0, row, count - 1), 0, rootIndex());
}

void CaseFileGrid::paintEvent(QPaintEvent *event) {
    if (!model())
        return;
    QPainter painter(viewport());
    const int count = model()->rowCount(rootIndex());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int row = 0; row < count; ++row) {
        const QRect rect = tileRect(row);
        if (!rect.intersects(event->rect()))
            continue;
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = rect;
        // The option is reused for all tiles, so its state is set afresh here; otherwise the focus
        // flag would carry over to the tiles after the current one.
        option.state = QStyle::State_Enabled;
        if (hasFocus() && index == currentIndex())
            option.state |= QStyle::State_HasFocus;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

void CaseFileGrid::resizeEvent(QResizeEvent *event) {
    QAbstractItemView::resizeEvent(event);
    _updateHeight();
}

void CaseFileGrid::rowsInserted(const QModelIndex &parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    _updateHeight();
}

// A model reset invalidates the pressed tile, so the pending long press is dropped with it.
void CaseFileGrid::reset() {
    QAbstractItemView::reset();
    _pressed = QPersistentModelIndex();
    _longPress->stop();
    _updateHeight();
}

void CaseFileGrid::_updateHeight() {
    const int height = contentHeight();
    // setFixedHeight can lead back here through resizeEvent; the comparison ends that loop once
    // the height fits.
    if (height != this->height())
        setFixedHeight(height);
    viewport()->update();
}

void CaseFileGrid::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractItemView::mousePressEvent(event);
        return;
    }
    _pressed = indexAt(event->position().toPoint());
    _pressPosition = event->position().toPoint();
    _longPressFired = false;
    if (_pressed.isValid()) {
        setCurrentIndex(_pressed);
        // With Ctrl held the release toggles the selection, so no long press is started that could
        // toggle it as well.
        if (!(event->modifiers() & Qt::ControlModifier))
            _longPress->start();
    }
    event->accept();
}

void CaseFileGrid::mouseMoveEvent(QMouseEvent *event) {
    // A press that wanders off is a drag, not a long press.
    if (_longPress->isActive() &&
        (event->position().toPoint() - _pressPosition).manhattanLength() > 12)
        _longPress->stop();
    event->accept();
}

void CaseFileGrid::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractItemView::mouseReleaseEvent(event);
        return;
    }
    // Has to be read before stop(), which would make it false. It is also false after a drag, so a
    // press that moved too far is no tap even when it ends on the same tile.
    const bool wasPending = _longPress->isActive();
    _longPress->stop();
    const QPersistentModelIndex pressed = _pressed;
    _pressed = QPersistentModelIndex();
    event->accept();
    if (!pressed.isValid() || _longPressFired ||
        indexAt(event->position().toPoint()) != QModelIndex(pressed))
        return;
    if (event->modifiers() & Qt::ControlModifier) {
        Q_EMIT selectionToggleRequested(pressed.row());
        return;
    }
    if (wasPending)
        Q_EMIT tileTapped(pressed.row(), event->globalPosition().toPoint());
}

void CaseFileGrid::mouseDoubleClickEvent(QMouseEvent *event) {
    // The second click of a double click counts as a press of its own.
    mousePressEvent(event);
}

void CaseFileGrid::keyPressEvent(QKeyEvent *event) {
    const QModelIndex current = currentIndex();
    if (current.isValid() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // A key press has no pointer position, so the centre of the tile is sent in its place.
        Q_EMIT tileTapped(current.row(), viewport()->mapToGlobal(tileRect(current.row()).center()));
        return;
    }
    if (current.isValid() && event->key() == Qt::Key_Space) {
        Q_EMIT selectionToggleRequested(current.row());
        return;
    }
    // Other keys go to the base class, which calls moveCursor() for the arrows, Home and End.
    QAbstractItemView::keyPressEvent(event);
}

} // namespace kelvora
