#include "screens/laws/content_height_list_view.h"

#include <QAbstractItemDelegate>
#include <QResizeEvent>
#include <QWheelEvent>

namespace kelvora {

ContentHeightListView::ContentHeightListView(QWidget *parent) : QListView(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
}

void ContentHeightListView::setModel(QAbstractItemModel *model) {
    QListView::setModel(model);
    if (!model)
        return;
    connect(model, &QAbstractItemModel::modelReset, this, &ContentHeightListView::_fit);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ContentHeightListView::_fit);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ContentHeightListView::_fit);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ContentHeightListView::_fit);
    connect(model, &QAbstractItemModel::dataChanged, this, &ContentHeightListView::_fit);
    _fit();
}

int ContentHeightListView::contentHeight(int width) const {
    if (!model() || !itemDelegate())
        return 0;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = QRect(0, 0, width, 0);
    int height = 0;
    for (int row = 0; row < model()->rowCount(); ++row)
        height += itemDelegate()->sizeHint(option, model()->index(row, 0)).height();
    return height;
}

QSize ContentHeightListView::sizeHint() const {
    const int w = width() > 0 ? width() : 400;
    return QSize(w, contentHeight(w));
}

void ContentHeightListView::_fit() {
    const int w = width() > 0 ? width() : 400;
    setFixedHeight(contentHeight(w));
    doItemsLayout();
}

void ContentHeightListView::resizeEvent(QResizeEvent *event) {
    QListView::resizeEvent(event);
    // Rows may wrap differently at another width.
    if (event->size().width() != _lastWidth) {
        _lastWidth = event->size().width();
        _fit();
    }
}

void ContentHeightListView::wheelEvent(QWheelEvent *event) {
    event->ignore(); // the page around it scrolls
}

} // namespace kelvora
