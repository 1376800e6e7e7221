#pragma once

#include "kelvora_export.h"

#include <QStyledItemDelegate>

class QListView;

namespace kelvora {

// Paints one notification as a card: a bell tile at the start, then the title (bold), the
// message and the date in small text. Unseen cards are tinted with a primary border; seen ones
// have the plain surface and a faint border. Cards are `cardGap` apart.
class KELVORA_APP_EXPORT NotificationCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit NotificationCardDelegate(QListView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int cardGap = 10;
    static constexpr int padding = 14;
    static constexpr int tileSize = 40;
    static constexpr int tileGap = 12;
    static constexpr int lineGap = 4;
    static constexpr qreal cornerRadius = 16;

private:
    struct Layout {
        QRectF card, tile, title, message, date;
    };
    // Left-to-right geometry of the card in `rect` (the painter mirrors it for right to left).
    Layout _layout(const QRect &rect, const QModelIndex &index) const;
    int _width(const QStyleOptionViewItem &option) const;

    QListView *_view;
};

} // namespace kelvora
