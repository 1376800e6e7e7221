#pragma once

#include "kelvora_export.h"

#include "models/timeline_item.h"
#include "screens/projects/widgets/timeline_card_layout.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QList>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace kelvora {

class TimelineAddActionRow;
class TimelineFocusCursor;

// A scrolling timeline: the add-action row, then one painted card per row. Rows are laid out
// once per width and only the visible ones are painted, so a case with thousands of entries
// scrolls as smoothly as one with three. The column is centred, at most `maxContentWidth` wide
// and `widthFraction` of the viewport.
//
// A scroll step must cost a fraction of a frame: each card is painted once into an image that
// later frames copy, and while the list is idle the rows just below the view are laid out and
// painted ahead of need.
class KELVORA_APP_EXPORT TimelineListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    using EditHandler = std::function<void(const NoteModel &note)>;

    explicit TimelineListView(QWidget *parent = nullptr);
    ~TimelineListView() override;

    void setRows(QList<TimelineItem> rows);
    const QList<TimelineItem> &rows() const { return _rows; }
    // Note rows get the edit button when a handler is set.
    void setOnEditNote(EditHandler handler);
    void setColumn(int maxContentWidth, qreal widthFraction, int padding);
    TimelineAddActionRow *addActionRow() const { return _addRow; }
    // What Tab reaches the cards' buttons with (after the add-action row).
    TimelineFocusCursor *focusCursor() const { return _cursor; }

    // Where row `index` sits in the scrolled content, and its layout at the current width.
    QRect rowRect(int index) const;
    const TimelineCardLayout &rowLayout(int index) const;
    // Scrolls row `index` into view and presses its part `target`, as a tap does.
    void activate(int index, TimelineCardLayout::Target target);
    int contentHeight() const;
    // Whether row `index` has its painted image ready (for the idle painting ahead of need).
    bool hasRowImage(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void _relayout();
    void _dropImages();
    // The painted image of row `index` (made on first need), larger than the row by
    // `imageMargin` on each side for what is painted past its edges.
    const QImage &_rowImage(int index) const;
    // One row laid out and painted ahead of need per call; false when nothing is left to do.
    bool _paintAhead();
    // Paints, once, a row of a kind not painted yet: the first card of a kind loads its fonts
    // and icon images, which would otherwise land in a scroll frame. False when all are done.
    bool _warmNextKind();
    // The rows that intersect viewport rows [top, bottom], as indices [first, last].
    std::pair<int, int> _rowsBetween(int top, int bottom) const;
    // Lays row `index` out for real; true when its height differs from the estimate.
    bool _ensureLayout(int index) const;
    void _recomputeOffsets() const;
    void _updateScrollRange();
    void _placeHeader();
    QRect _columnRect() const;
    // The row under a viewport point, or -1.
    int _rowAt(const QPoint &point) const;

    QList<TimelineItem> _rows;
    EditHandler _onEditNote;
    TimelineAddActionRow *_addRow;
    TimelineFocusCursor *_cursor;
    int _maxContentWidth = 620;
    qreal _widthFraction = 0.86;
    int _padding = 0;
    int _layoutWidth = -1;
    // Real layouts of the rows seen so far (null until a row is needed), their heights
    // (estimated until then) and the top of each row below the add row.
    mutable std::vector<std::unique_ptr<TimelineCardLayout>> _layouts;
    mutable std::vector<int> _heights;
    mutable std::vector<int> _offsets;
    mutable std::vector<QImage> _images;
    mutable std::vector<int> _imageRows; // the rows that hold an image, oldest first
    // The first paint after the list is shown does not wait for row images (painted directly;
    // the idle pass makes them); later ones make the images they need.
    bool _paintedSinceShown = false;
    QTimer _aheadTimer;
    int _warmScan = 0;
    QSet<QString> _warmedKinds;
    int _hoveredRow = -1;
    TimelineCardLayout::Target _hoveredTarget = TimelineCardLayout::Target::none;
};

} // namespace kelvora
