#include "screens/projects/widgets/timeline_list_view.h"

#include "configs/theme.h"
#include "screens/projects/widgets/timeline_add_action_row.h"
#include "screens/projects/widgets/timeline_item_card.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace {

constexpr int topSpace = 8;

TimelineCardLayout::Options rowOptions(const QList<TimelineItem> &rows, int index,
                                       bool hasEditHandler, Qt::LayoutDirection direction) {
    TimelineCardLayout::Options options;
    options.isLast = index == rows.size() - 1;
    options.hasEditHandler = rows[index].type == TimelineItemType::note && hasEditHandler;
    options.direction = direction;
    return options;
}

} // namespace

TimelineListView::TimelineListView(QWidget *parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(40);
    _addRow = new TimelineAddActionRow(viewport());
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, [this] {
        _layoutWidth = -1;
        _relayout();
        viewport()->update();
    });
}

TimelineListView::~TimelineListView() = default;

void TimelineListView::setRows(QList<TimelineItem> rows) {
    _rows = std::move(rows);
    _layoutWidth = -1;
    _hoveredRow = -1;
    _relayout();
    viewport()->update();
}

void TimelineListView::setOnEditNote(EditHandler handler) {
    _onEditNote = std::move(handler);
    _layoutWidth = -1;
    _relayout();
}

void TimelineListView::setColumn(int maxContentWidth, qreal widthFraction, int padding) {
    _maxContentWidth = maxContentWidth;
    _widthFraction = widthFraction;
    _padding = padding;
    _layoutWidth = -1;
    _relayout();
}

QRect TimelineListView::_columnRect() const {
    const int available = std::max(0, viewport()->width() - 2 * _padding);
    int w = int(available * _widthFraction);
    if (_maxContentWidth > 0)
        w = std::min(w, _maxContentWidth);
    w = std::max(w, std::min(available, 200));
    return QRect((viewport()->width() - w) / 2, 0, w, viewport()->height());
}

void TimelineListView::_relayout() {
    const int w = _columnRect().width();
    if (w == _layoutWidth && _layouts.size() == size_t(_rows.size()))
        return;
    _layoutWidth = w;
    _layouts.clear();
    _layouts.resize(size_t(_rows.size()));
    _heights.assign(size_t(_rows.size()), 0);
    for (int i = 0; i < _rows.size(); ++i) {
        TimelineCardLayout::Options options =
            rowOptions(_rows, i, bool(_onEditNote), layoutDirection());
        options.estimateOnly = true;
        _heights[size_t(i)] = TimelineCardLayout(_rows[i], w, options).height();
    }
    _recomputeOffsets();
    _updateScrollRange();
    _placeHeader();
}

void TimelineListView::_recomputeOffsets() const {
    _offsets.assign(_heights.size() + 1, 0);
    int y = 0;
    for (size_t i = 0; i < _heights.size(); ++i) {
        _offsets[i] = y;
        y += _heights[i];
    }
    _offsets[_heights.size()] = y;
}

void TimelineListView::_updateScrollRange() {
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - viewport()->height()));
}

bool TimelineListView::_ensureLayout(int index) const {
    auto &layout = _layouts[size_t(index)];
    if (layout)
        return false;
    layout = std::make_unique<TimelineCardLayout>(
        _rows[index], _layoutWidth, rowOptions(_rows, index, bool(_onEditNote), layoutDirection()));
    if (layout->height() == _heights[size_t(index)])
        return false;
    _heights[size_t(index)] = layout->height();
    return true;
}

int TimelineListView::contentHeight() const {
    return topSpace + TimelineAddActionRow::rowHeight + (_offsets.empty() ? 0 : _offsets.back());
}

void TimelineListView::_placeHeader() {
    const QRect column = _columnRect();
    _addRow->setGeometry(column.x(), topSpace - verticalScrollBar()->value(), column.width(),
                         TimelineAddActionRow::rowHeight);
}

QRect TimelineListView::rowRect(int index) const {
    if (index < 0 || index >= int(_layouts.size()))
        return {};
    if (_ensureLayout(index))
        _recomputeOffsets();
    const QRect column = _columnRect();
    return QRect(column.x(), topSpace + TimelineAddActionRow::rowHeight + _offsets[size_t(index)],
                 column.width(), _layouts[size_t(index)]->height());
}

const TimelineCardLayout &TimelineListView::rowLayout(int index) const {
    if (_ensureLayout(index))
        _recomputeOffsets();
    return *_layouts.at(size_t(index));
}

void TimelineListView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    _relayout();
    _updateScrollRange();
    _placeHeader();
}

void TimelineListView::scrollContentsBy(int dx, int dy) {
    // Move what is already painted and paint only the strip that comes into view.
    viewport()->scroll(dx, dy);
    _placeHeader();
}

bool TimelineListView::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::LayoutDirectionChange) {
        _layoutWidth = -1;
        _relayout();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TimelineListView::paintEvent(QPaintEvent *event) {
    const QRect exposed = event->rect();
    const int base = topSpace + TimelineAddActionRow::rowHeight - verticalScrollBar()->value();
    const auto firstVisible = [&] {
        const int top = exposed.top() - base;
        auto found = std::upper_bound(_offsets.begin(), _offsets.end() - 1, top);
        return std::max(0, int(found - _offsets.begin()) - 1);
    };
    // Rows coming into view are laid out for real; their true heights move the rows below.
    bool changed = false;
    for (int index = firstVisible(); index < int(_layouts.size()); ++index) {
        if (base + _offsets[size_t(index)] > exposed.bottom())
            break;
        if (_ensureLayout(index)) {
            changed = true;
            _recomputeOffsets();
        }
    }
    if (changed)
        _updateScrollRange();

    QPainter painter(viewport());
    const int x = _columnRect().x();
    for (int index = firstVisible(); index < int(_layouts.size()); ++index) {
        const int y = base + _offsets[size_t(index)];
        if (y > exposed.bottom())
            break;
        _ensureLayout(index);
        painter.save();
        painter.translate(x, y);
        const bool hovered = index == _hoveredRow;
        _layouts[size_t(index)]->paint(painter, hovered,
                                       hovered ? _hoveredTarget : TimelineCardLayout::Target::none);
        painter.restore();
    }
}

int TimelineListView::_rowAt(const QPoint &point) const {
    const int y =
        point.y() + verticalScrollBar()->value() - topSpace - TimelineAddActionRow::rowHeight;
    if (y < 0 || _offsets.size() < 2 || y >= _offsets.back())
        return -1;
    auto it = std::upper_bound(_offsets.begin(), _offsets.end(), y);
    return int(it - _offsets.begin()) - 1;
}

void TimelineListView::mouseMoveEvent(QMouseEvent *event) {
    const int row = _rowAt(event->position().toPoint());
    auto target = TimelineCardLayout::Target::none;
    if (row >= 0) {
        const QRect rect = rowRect(row).translated(0, -verticalScrollBar()->value());
        target = rowLayout(row).targetAt(event->position() - rect.topLeft());
    }
    if (row != _hoveredRow || target != _hoveredTarget) {
        _hoveredRow = row;
        _hoveredTarget = target;
        viewport()->setCursor(target == TimelineCardLayout::Target::none ? Qt::ArrowCursor
                                                                         : Qt::PointingHandCursor);
        viewport()->update();
    }
}

void TimelineListView::leaveEvent(QEvent *event) {
    _hoveredRow = -1;
    _hoveredTarget = TimelineCardLayout::Target::none;
    viewport()->update();
    QAbstractScrollArea::leaveEvent(event);
}

void TimelineListView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int row = _rowAt(event->position().toPoint());
    if (row < 0)
        return;
    const QRect rect = rowRect(row).translated(0, -verticalScrollBar()->value());
    const TimelineCardLayout &layout = rowLayout(row);
    const auto target = layout.targetAt(event->position() - rect.topLeft());
    TimelineItemCard::dispatch(this, _rows[row], layout, target, _onEditNote);
}

void TimelineListView::activate(int index, TimelineCardLayout::Target target) {
    if (index < 0 || index >= int(_layouts.size()))
        return;
    const QRect rect = rowRect(index);
    verticalScrollBar()->setValue(rect.top());
    TimelineItemCard::dispatch(this, _rows[index], rowLayout(index), target, _onEditNote);
}
