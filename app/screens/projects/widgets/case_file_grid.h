#pragma once

#include "kelvora_export.h"

#include <QAbstractItemView>
#include <QPersistentModelIndex>
#include <QPoint>

class QTimer;

namespace kelvora {

// The grid of case files: two columns, 12 between tiles both ways, tiles 1.08 times as wide
// as they are high. It does not scroll by itself: it is as high as its rows, and the page
// around it scrolls. A tap reports the tile and where it happened; a long press, or a click
// with Ctrl, reports a selection toggle.
class KELVORA_APP_EXPORT CaseFileGrid : public QAbstractItemView {
    Q_OBJECT
public:
    explicit CaseFileGrid(QWidget *parent = nullptr);

    // The tile of `row` in viewport coordinates (start column on the right in right-to-left).
    QRect tileRect(int row) const;
    QSize tileSize() const;
    int contentHeight() const;

    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QSize sizeHint() const override;

    static constexpr int columns = 2;
    static constexpr int spacing = 12;
    static constexpr qreal aspectRatio = 1.08;
    static constexpr int longPressMs = 500;

Q_SIGNALS:
    void tileTapped(int row, QPoint globalPosition);
    void selectionToggleRequested(int row);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override { return 0; }
    bool isIndexHidden(const QModelIndex &) const override { return false; }
    void setSelection(const QRect &, QItemSelectionModel::SelectionFlags) override {}
    QRegion visualRegionForSelection(const QItemSelection &) const override { return {}; }

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void reset() override;

private:
    void _updateHeight();

    QTimer *_longPress;
    QPersistentModelIndex _pressed;
    QPoint _pressPosition;
    bool _longPressFired = false;
};

} // namespace kelvora
