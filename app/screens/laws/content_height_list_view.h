#pragma once

#include "kelvora_export.h"

#include <QListView>

namespace kelvora {

// A list view as tall as all its rows, for lists that sit inside a scrolled page: it has no
// scroll bar of its own and paints only the rows the page shows.
class KELVORA_APP_EXPORT ContentHeightListView : public QListView {
    Q_OBJECT
public:
    explicit ContentHeightListView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The sum of the rows' heights at `width`.
    int contentHeight(int width) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void _fit();
    int _lastWidth = -1;
};

} // namespace kelvora
