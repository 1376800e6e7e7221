/*
 * Paints a long list of cards without laying them all out first. `_relayout` gives each row an
 * estimated height, and a real layout is built when a row is painted, measured or asked for; if
 * its height differs, the offsets below it are recomputed. Rows are then drawn from cached images,
 * which a zero-interval timer prepares around the view between events. `_layouts`, `_heights` and
 * `_images` run parallel to `_rows`, and `_offsets` has one entry more. Setting `_layoutWidth` to
 * -1 before calling `_relayout` forces a rebuild, and changes to rows, options or theme rely on
 * that.
 */
#include "screens/projects/widgets/timeline_list_view.h"

#include "configs/theme.h"
#include "screens/projects/widgets/timeline_add_action_row.h"
#include "screens/projects/widgets/timeline_focus_cursor.h"
#include "screens/projects/widgets/timeline_item_card.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace kelvora {

namespace {

constexpr int topSpace = 8;
// The card shadow and the marker line reach a few pixels past the row's edges.
constexpr int imageMargin = 12;
// Memory for the images of rows around the view: about fifty rows 600 wide at one device
// pixel per point, fewer on denser screens, never fewer than two screens' worth.
constexpr qsizetype imageBudget = 32 * 1024 * 1024;
// Takes over when the images are so large that the byte budget would hold fewer than this.
constexpr size_t fewestImages = 16;

// Both the estimates and the real layouts take their options from here, so that they describe the
// same card. Editing is offered on notes only, and only when a handler is set.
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
    // After the add row, so Tab reaches the cards after its buttons; the list itself is no Tab
    // stop of its own (the cursor is).
    _cursor = new TimelineFocusCursor(this, viewport());
    setFocusPolicy(Qt::ClickFocus);
    _aheadTimer.setInterval(0);
    // An interval of 0 fires once pending events are handled. Each tick does one small piece of
    // work: images near the view come first, then one unseen kind of card. The timer stops when
    // neither has anything left or the list is hidden, and the next paint starts it again.
    connect(&_aheadTimer, &QTimer::timeout, this, [this] {
        if (!isVisible() || (!_paintAhead() && !_warmNextKind()))
            _aheadTimer.stop();
    });
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, [this] {
        _layoutWidth = -1;
        _relayout();
        viewport()->update();
    });
}

TimelineListView::~TimelineListView() = default;

void TimelineListView::setRows(QList<TimelineItem> rows) {
    _rows = std::move(rows);
    _warmScan = 0;
    _warmedKinds.clear();
    // Forces the rebuild; with an unchanged width and the same number of rows, `_relayout` would
    // otherwise return early and keep the old layouts.
    _layoutWidth = -1;
    _hoveredRow = -1;
    _relayout();
    // `_relayout` lets the cursor keep its row index if that still fits, but in a new list the
    // index means another entry, so it goes back to the first button.
    _cursor->reset();
    viewport()->update();
}

void TimelineListView::setOnEditNote(EditHandler handler) {
    _onEditNote = std::move(handler);
    // Whether a handler exists decides if notes get an edit button, which is part of the layout
    // options.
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

// Centres the column in the viewport. At least 200 pixels are used if they are available: with a
// viewport of 332, padding 16 and fraction 0.5, the available 300 gives 150, which is raised to
// 200 and placed at x 66. If only 120 are available, the column stays at 120.
QRect TimelineListView::_columnRect() const {
    const int available = std::max(0, viewport()->width() - 2 * _padding);
    int w = int(available * _widthFraction);
    if (_maxContentWidth > 0)
        w = std::min(w, _maxContentWidth);
    w = std::max(w, std::min(available, 200));
    return QRect((viewport()->width() - w) / 2, 0, w, viewport()->height());
}

// Resets all per-row state for the current width. The estimating layouts are thrown away and only
// their heights kept, so `_layouts` stays null until a row is really needed. The order below
// matters: the scroll range is computed from the offsets, and the cursor needs both to find its
// place.
void TimelineListView::_relayout() {
    const int w = _columnRect().width();
    if (w == _layoutWidth && _layouts.size() == size_t(_rows.size()))
        return;
    _layoutWidth = w;
    _dropImages();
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
    _cursor->follow();
}

void TimelineListView::_dropImages() {
    _images.clear();
    _images.resize(size_t(_rows.size()));
    _imageRows.clear();
}

bool TimelineListView::hasRowImage(int index) const {
    return index >= 0 && size_t(index) < _images.size() && !_images[size_t(index)].isNull();
}

// Returns the row's image, painting it if there is none or if the device pixel ratio has changed,
// as when the window moves to another screen. The image is larger than the card by the margin on
// each side, so callers draw it shifted by that much.
const QImage &TimelineListView::_rowImage(int index) const {
    QImage &image = _images[size_t(index)];
    const qreal ratio = viewport()->devicePixelRatioF();
    if (!image.isNull() && image.devicePixelRatio() == ratio)
        return image;
    const bool fresh = image.isNull();
    _ensureLayout(index);
    const TimelineCardLayout &layout = *_layouts[size_t(index)];
    image =
        QImage(QSize(layout.width() + 2 * imageMargin, layout.height() + 2 * imageMargin) * ratio,
               QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(imageMargin, imageMargin);
    layout.paint(painter);
    painter.end();
    // A repaint for a new pixel ratio reuses the row's slot, so the row is already listed.
    // `_imageRows` thus names each row once, oldest first.
    if (fresh)
        _imageRows.push_back(index);
    // Assumes the other images are about as large as this one. A 600 by 200 row makes an image of
    // 624 by 224, or 559104 bytes, so 60 fit the budget; at pixel ratio 2 only 15 would, and the
    // minimum of 16 applies.
    const size_t keptImages = std::max(fewestImages, size_t(imageBudget / image.sizeInBytes()));
    if (_imageRows.size() > keptImages) {
        // Drop the oldest images of rows away from the view (and from the rows painted ahead)
        // down to half the allowance.
        const auto [first, last] = _rowsBetween(0, std::max(0, viewport()->height() - 1));
        // Going down to half avoids trimming again at the very next image: with 60 allowed, the
        // 61st makes the excess 31. The row just painted is spared because its image is returned
        // by reference. Rows near the view are spared too, so fewer than the excess may be
        // dropped.
        size_t excess = _imageRows.size() - keptImages / 2;
        std::vector<int> kept;
        for (int row : _imageRows) {
            if (excess > 0 && row != index && (row < first - 8 || row > last + 16)) {
                _images[size_t(row)] = QImage();
                --excess;
            } else {
                kept.push_back(row);
            }
        }
        _imageRows = std::move(kept);
    }
    return image;
}

// Takes viewport coordinates and returns the first and last row touching them, both inclusive; a
// last below the first means none. With offsets 0, 100, 250, 400 and a top 120 below the start of
// the rows, the search stops at 250 and the first row is 1. The final offset is the total height,
// not a row, so the search leaves it out.
std::pair<int, int> TimelineListView::_rowsBetween(int top, int bottom) const {
    if (_offsets.size() < 2)
        return {0, -1};
    const int base = topSpace + TimelineAddActionRow::rowHeight - verticalScrollBar()->value();
    auto found = std::upper_bound(_offsets.begin(), _offsets.end() - 1, top - base);
    const int first = std::max(0, int(found - _offsets.begin()) - 1);
    int last = first - 1;
    while (last + 1 < int(_layouts.size()) && base + _offsets[size_t(last + 1)] <= bottom)
        ++last;
    return {first, last};
}

bool TimelineListView::_paintAhead() {
    if (!isVisible() || _layouts.empty())
        return false;
    const int h = viewport()->height();
    // The rows of the next screen below, then those of the screen above that are already laid
    // out (laying out rows above would move the view's contents).
    const auto [first, last] = _rowsBetween(0, 2 * h);
    for (int index = first; index <= last; ++index) {
        if (hasRowImage(index))
            continue;
        // A true height that differs from the estimate shifts every row below it, so offsets and
        // scroll range are brought up to date before the image is made. One image per call keeps
        // the tick short, and the next call works out the range afresh.
        if (_ensureLayout(index)) {
            _recomputeOffsets();
            _updateScrollRange();
        }
        _rowImage(index);
        return true;
    }
    const auto [above, visible] = _rowsBetween(-h, 0);
    // Goes upwards from the view, so the rows nearest to it are ready first.
    for (int index = visible; index >= above; --index) {
        if (_layouts[size_t(index)] && !hasRowImage(index)) {
            _rowImage(index);
            return true;
        }
    }
    return false;
}

// Paints one sample row for each kind of card into a scratch image that is then discarded. Neither
// the layout nor the height is stored, so the samples can't shift the rows. Returns true while
// rows are left to scan: 600 rows without a new kind take calls of 256, 256 and 88, and the third
// returns false.
bool TimelineListView::_warmNextKind() {
    if (!isVisible() || _layoutWidth <= 0)
        return false;
    // A bounded scan per call keeps each idle slice short on long timelines.
    for (int scanned = 0; _warmScan < _rows.size() && scanned < 256; ++_warmScan, ++scanned) {
        const TimelineItem &row = _rows[_warmScan];
        const QString content = row.note       ? row.note->content
                                : row.question ? row.question->question
                                               : QString();
        const bool titled = row.note && !row.note->title.value_or(QString()).trimmed().isEmpty();
        // The kind joins what makes cards look different: icon, colour, whether there is a title,
        // and whether the text exceeds the preview length. An untitled note with a long text ends
        // in "|0|1".
        const QString kind =
            QStringLiteral("%1|%2|%3|%4")
                .arg(TimelineCardLayout::headerIconFor(row))
                .arg(TimelineCardLayout::cardColorFor(row).rgba())
                .arg(int(titled))
                .arg(int(content.trimmed().size() > TimelineCardLayout::previewCut));
        if (_warmedKinds.contains(kind))
            continue;
        // Recorded before the image test, because a row that already has an image has had its kind
        // painted and needs no sample.
        _warmedKinds.insert(kind);
        if (hasRowImage(_warmScan))
            continue;
        const TimelineCardLayout layout(
            row, _layoutWidth, rowOptions(_rows, _warmScan, bool(_onEditNote), layoutDirection()));
        const qreal ratio = viewport()->devicePixelRatioF();
        QImage scratch(QSize(layout.width(), layout.height()) * ratio,
                       QImage::Format_ARGB32_Premultiplied);
        scratch.setDevicePixelRatio(ratio);
        scratch.fill(Qt::transparent);
        QPainter painter(&scratch);
        layout.paint(painter);
        // Returning from inside the loop skips its increment, so the row is stepped over here.
        ++_warmScan;
        return true;
    }
    return _warmScan < _rows.size();
}

// Turns heights into running starts: 100, 150, 150 become 0, 100, 250, 400. Offsets count from the
// first row, not from the top of the content, and the last one is the total.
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

// Replaces the estimate with a real layout. True means the height turned out different, and the
// caller must then call `_recomputeOffsets` before using the offsets of later rows. False covers
// both an existing layout and a correct estimate. The index must be valid.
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

// The result is in content coordinates, which don't change with scrolling; callers subtract the
// scroll value to get a viewport position. An index out of range gives a null rectangle.
QRect TimelineListView::rowRect(int index) const {
    if (index < 0 || index >= int(_layouts.size()))
        return {};
    if (_ensureLayout(index))
        _recomputeOffsets();
    const QRect column = _columnRect();
    return QRect(column.x(), topSpace + TimelineAddActionRow::rowHeight + _offsets[size_t(index)],
                 column.width(), _layouts[size_t(index)]->height());
}

// The index must be valid, as `_ensureLayout` uses it unchecked. The reference lasts until
// `_relayout` next clears the layouts.
const TimelineCardLayout &TimelineListView::rowLayout(int index) const {
    if (_ensureLayout(index))
        _recomputeOffsets();
    return *_layouts.at(size_t(index));
}

void TimelineListView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    _relayout();
    // `_relayout` returns early when the column keeps its width, as when only the height changes,
    // but the page step and range depend on the height and must still be updated.
    _updateScrollRange();
    _placeHeader();
}

void TimelineListView::scrollContentsBy(int dx, int dy) {
    // Moves the existing pixels, so only the uncovered strip needs painting. The add row and the
    // cursor are then put at positions computed from the new scroll value.
    viewport()->scroll(dx, dy);
    _placeHeader();
    _cursor->follow();
}

bool TimelineListView::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::LayoutDirectionChange) {
        // The direction is one of the layout options, but a change of it can leave the width the
        // same, so the rebuild is forced.
        _layoutWidth = -1;
        _relayout();
    }
    if (event->type() == QEvent::Show)
        _paintedSinceShown = false;
    return QAbstractScrollArea::viewportEvent(event);
}

void TimelineListView::paintEvent(QPaintEvent *event) {
    const QRect exposed = event->rect();
    // Rows coming into view are laid out for real; their true heights move the rows below.
    bool changed = false;
    // The first pass only settles heights, before anything is drawn. Its end is tested against
    // fresh offsets each time: if a row estimated at 100 is really 140, the next one starts 40
    // lower and may no longer be exposed.
    for (int index = _rowsBetween(exposed.top(), exposed.bottom()).first;
         index < int(_layouts.size()); ++index) {
        const int base = topSpace + TimelineAddActionRow::rowHeight - verticalScrollBar()->value();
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
    // Read after the range update, because a shorter range can lower the scroll value.
    const int base = topSpace + TimelineAddActionRow::rowHeight - verticalScrollBar()->value();
    // Rows just outside the exposed part may reach into it (see imageMargin).
    const auto [first, last] =
        _rowsBetween(exposed.top() - imageMargin, exposed.bottom() + imageMargin);
    for (int index = first; index <= last; ++index) {
        const int y = base + _offsets[size_t(index)];
        const bool hovered = index == _hoveredRow;
        if (hovered || (!_paintedSinceShown && !hasRowImage(index))) {
            // The hovered card changes with the pointer, and the first paint of the view does
            // not wait for images: painted directly (the idle pass makes the images).
            _ensureLayout(index);
            painter.save();
            painter.translate(x, y);
            _layouts[size_t(index)]->paint(
                painter, hovered, hovered ? _hoveredTarget : TimelineCardLayout::Target::none);
            painter.restore();
        } else {
            // Shifted by the margin inside the image, so that the card itself lands at x, y.
            painter.drawImage(QPointF(x - imageMargin, y - imageMargin), _rowImage(index));
        }
    }
    _paintedSinceShown = true;
    if (!_aheadTimer.isActive())
        _aheadTimer.start();
}

// Maps a viewport point to a row, or -1 above the first row and below the last. With offsets 0,
// 100, 250, a y of 100 already belongs to row 1 and 250 to none. Only the height is tested, so a
// point beside the column still names its row.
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
        // Layout targets are relative to the card's corner, so the row's viewport position is
        // subtracted first.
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

void TimelineListView::contextMenuEvent(QContextMenuEvent *event) {
    const int row = _rowAt(event->pos());
    if (row < 0 || !_rows[row].question)
        return;
    event->accept();
    // The coroutine gets its own copy of the row and runs on unawaited, so the list may change its
    // rows while the menu is open.
    TimelineItemCard::showEntryMenu(this, _rows[row], event->globalPos());
}

void TimelineListView::activate(int index, TimelineCardLayout::Target target) {
    if (index < 0 || index >= int(_layouts.size()))
        return;
    const QRect rect = rowRect(index);
    // Brings the row to the top of the view, or as near as the scroll range allows, before acting.
    // Scrolling also moves the focus cursor along through `scrollContentsBy`.
    verticalScrollBar()->setValue(rect.top());
    TimelineItemCard::dispatch(this, _rows[index], rowLayout(index), target, _onEditNote);
}

} // namespace kelvora
