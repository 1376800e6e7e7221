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
    _layouts.reserve(size_t(_rows.size()));
    _offsets.assign(size_t(_rows.size()) + 1, 0);
    int y = 0;
    for (int i = 0; i < _rows.size(); ++i) {
        TimelineCardLayout::Options options;
        options.isLast = i == _rows.size() - 1;
        options.hasEditHandler = _rows[i].type == TimelineItemType::note && bool(_onEditNote);
        options.direction = layoutDirection();
        _layouts.push_back(std::make_unique<TimelineCardLayout>(_rows[i], w, options));
        _offsets[size_t(i)] = y;
        y += _layouts.back()->height();
    }
    _offsets[size_t(_rows.size())] = y;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - viewport()->height()));
    _placeHeader();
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
    const QRect column = _columnRect();
    return QRect(column.x(), topSpace + TimelineAddActionRow::rowHeight + _offsets[size_t(index)],
                 column.width(), _layouts[size_t(index)]->height());
}

const TimelineCardLayout &TimelineListView::rowLayout(int index) const {
    return *_layouts.at(size_t(index));
}

void TimelineListView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    _relayout();
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - viewport()->height()));
    _placeHeader();
}

void TimelineListView::scrollContentsBy(int, int) {
    _placeHeader();
    viewport()->update();
}

bool TimelineListView::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::LayoutDirectionChange) {
        _layoutWidth = -1;
        _relayout();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TimelineListView::paintEvent(QPaintEvent *event) {
    QPainter painter(viewport());
    const int scroll = verticalScrollBar()->value();
    const int base = topSpace + TimelineAddActionRow::rowHeight - scroll;
    const QRect exposed = event->rect();
    // First row whose bottom is below the exposed top.
    const int top = exposed.top() - base;
    auto first = std::upper_bound(_offsets.begin(), _offsets.end() - 1, top);
    int index = std::max(0, int(first - _offsets.begin()) - 1);
    const int x = _columnRect().x();
    for (; index < int(_layouts.size()); ++index) {
        const int y = base + _offsets[size_t(index)];
        if (y > exposed.bottom())
            break;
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
        target = _layouts[size_t(row)]->targetAt(event->position() - rect.topLeft());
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
    const auto target = _layouts[size_t(row)]->targetAt(event->position() - rect.topLeft());
    TimelineItemCard::dispatch(this, _rows[row], *_layouts[size_t(row)], target, _onEditNote);
}

void TimelineListView::activate(int index, TimelineCardLayout::Target target) {
    if (index < 0 || index >= int(_layouts.size()))
        return;
    const QRect rect = rowRect(index);
    verticalScrollBar()->setValue(rect.top());
    TimelineItemCard::dispatch(this, _rows[index], *_layouts[size_t(index)], target, _onEditNote);
}
