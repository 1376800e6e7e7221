#pragma once

#include "models/timeline_item.h"
#include "screens/projects/widgets/timeline_card_layout.h"

#include <QAbstractScrollArea>
#include <QList>
#include <functional>
#include <memory>
#include <vector>

class TimelineAddActionRow;

// A scrolling timeline: the add-action row, then one painted card per row. Rows are laid out
// once per width and only the visible ones are painted, so a case with thousands of entries
// scrolls as smoothly as one with three. The column is centred, at most `maxContentWidth` wide
// and `widthFraction` of the viewport.
class TimelineListView : public QAbstractScrollArea {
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

    // Where row `index` sits in the scrolled content, and its layout at the current width.
    QRect rowRect(int index) const;
    const TimelineCardLayout &rowLayout(int index) const;
    // Scrolls row `index` into view and presses its part `target`, as a tap does.
    void activate(int index, TimelineCardLayout::Target target);
    int contentHeight() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void _relayout();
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
    int _maxContentWidth = 620;
    qreal _widthFraction = 0.86;
    int _padding = 0;
    int _layoutWidth = -1;
    // Real layouts of the rows seen so far (null until a row is needed), their heights
    // (estimated until then) and the top of each row below the add row.
    mutable std::vector<std::unique_ptr<TimelineCardLayout>> _layouts;
    mutable std::vector<int> _heights;
    mutable std::vector<int> _offsets;
    int _hoveredRow = -1;
    TimelineCardLayout::Target _hoveredTarget = TimelineCardLayout::Target::none;
};
