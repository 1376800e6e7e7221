#pragma once

#include "kelvora_export.h"

#include <QAbstractItemView>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QTimer>

namespace kelvora {

class ProjectCardDelegate;
class ProjectListModel;

// The list of case cards: one column while the window is narrower than 900, two from 900,
// each card as high as its texts need. Cards are painted by ProjectCardDelegate from the
// model; only the cards in view are painted, so thousands of cases scroll smoothly.
class KELVORA_APP_EXPORT ProjectCardGrid : public QAbstractItemView {
    Q_OBJECT
public:
    explicit ProjectCardGrid(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;

    // Columns for a window of `windowWidth`.
    static int columnsFor(int windowWidth) { return windowWidth >= twoColumnsFrom ? 2 : 1; }
    int columns() const { return _columns; }
    // Card width for `columns` in an area `width` wide.
    static int cardWidthFor(int width, int columns);
    // Height of everything, for the scroll range. Right after a load it counts the cards away
    // from the view at an estimated height; later event-loop turns measure them.
    int contentHeight() const { return _contentHeight; }
    // Whether every card has its exact height.
    bool isFullyMeasured() const { return _exactRows >= _heights.size(); }

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;

    static constexpr int twoColumnsFrom = 900;
    static constexpr int outerMargin = 30; // both sides together
    static constexpr int columnGap = 14;
    static constexpr int rowGap = 14;
    static constexpr int topMargin = 8;
    static constexpr int bottomMargin = 16;

Q_SIGNALS:
    // A card was clicked or activated with the keyboard.
    void projectActivated(int row);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &) const override { return false; }
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _relayout();
    // Rectangles of every card from `_heights`, from the row of cards holding `row` on.
    void _placeFrom(int row);
    // Measures the cards up to `row` (whole rows of cards); gives whether a height changed.
    bool _measureThrough(int row);
    // Measures the cards down to content height `y`, keeping the view where it is.
    void _measureDownTo(int y);
    // One turn's share of the cards still estimated.
    void _measureMore();
    void _watchWindow();
    // A card's rectangle in content coordinates, placed for the reading direction.
    QRect _placed(const QRect &ltr) const;
    // First card whose row of cards ends below content height `y`.
    int _firstRowEndingAfter(int y) const;

    ProjectCardDelegate *_delegate;
    QPointer<QWidget> _watchedWindow;
    QList<QRect> _rects;     // left-to-right content coordinates, by row
    QList<int> _bandBottoms; // bottom of the row of cards each card stands in
    QList<int> _heights;     // by row: exact below _exactRows, estimated from there
    int _exactRows = 0;
    int _cardWidth = 0;
    bool _measuring = false; // guards the range changes measuring makes while scrolling
    QTimer _measureTimer;    // the estimated cards are measured a share per turn
    // After a new layout, the wait before the first share: one frame, so the cards on screen
    // are painted first.
    static constexpr int firstMeasureDelayMs = 16;
    int _columns = 1;
    int _laidOutWidth = -1;
    int _contentHeight = 0;
    int _hoverRow = -1;
};

} // namespace kelvora
