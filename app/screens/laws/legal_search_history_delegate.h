#pragma once

#include "kelvora_export.h"

#include <QStyledItemDelegate>

namespace kelvora {

// One earlier topic search, painted as a card: a history icon, the query on one line cut
// with an ellipsis, and a forward chevron, or a small turning arc on the item being opened.
class KELVORA_APP_EXPORT LegalSearchHistoryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Roles { OpeningRole = Qt::UserRole + 1 }; // true on the item being opened

    using QStyledItemDelegate::QStyledItemDelegate;

    // The arc's angle, advanced by the screen's timer while an item is being opened.
    void setSpinnerAngle(int degrees) { _angle = degrees; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    static constexpr int rowHeight = 58;
    static constexpr int rowGap = 8;

private:
    int _angle = 0;
};

} // namespace kelvora
