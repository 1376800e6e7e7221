#pragma once

#include "kelvora_export.h"

#include <QStyledItemDelegate>

namespace kelvora {

// Paints one case file as a card: the file icon centred, the title under it (bold, centred, at
// most two lines with an ellipsis). A selected card has a tinted background, a primary border
// 1.5 wide instead of a faint one 1 wide, and a check mark at its top.
class KELVORA_APP_EXPORT FileTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    static constexpr int iconSize = 58;
    static constexpr qreal cornerRadius = 16;
    static constexpr int titlePixelSize = 13;
    static constexpr int checkSize = 20;
};

} // namespace kelvora
