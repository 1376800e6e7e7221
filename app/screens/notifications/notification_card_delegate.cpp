/*
 * Draws notifications as cards whose height follows their wrapped texts. `sizeHint` and `paint`
 * both take their geometry from `_layout`, so the space a row reserves and the positions drawn in
 * it agree as long as both see the same width. That geometry is left to right, and `paint` mirrors
 * the tile and text rectangles just before drawing them. Texts and the seen flag are read from the
 * model's roles on each call.
 */
#include "screens/notifications/notification_card_delegate.h"

#include "configs/theme.h"
#include "screens/notifications/notification_list_model.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/focus_ring.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/rtl_mirror.h"

#include <QFontMetricsF>
#include <QListView>
#include <QPainter>
#include <QStyle>

namespace kelvora {

namespace {

QFont titleFont() {
    return AppFonts::vazir(14, QFont::Bold);
}
QFont messageFont() {
    return AppFonts::vazir(13);
}
QFont dateFont() {
    return AppFonts::vazir(11);
}

// Measures with the same word wrapping that `paint` draws with. Empty text gives 0, so it takes no
// line, and the width is kept at 1 or more for very narrow rows. The 100000 is only room to wrap
// into.
qreal wrappedHeight(const QFont &font, qreal width, const QString &text) {
    if (text.isEmpty())
        return 0;
    const QRectF bounds = QFontMetricsF(font).boundingRect(
        QRectF(0, 0, qMax<qreal>(1, width), 100000), Qt::TextWordWrap, text);
    return std::ceil(bounds.height());
}

} // namespace

NotificationCardDelegate::NotificationCardDelegate(QListView *view)
    : QStyledItemDelegate(view), _view(view) {}

int NotificationCardDelegate::_width(const QStyleOptionViewItem &option) const {
    // The view's own width, not the option's: item rectangles follow the viewport.
    const int viewport = _view ? _view->viewport()->width() : option.rect.width();
    // The floor is 40 + 28 + 12 + 40 = 120, which leaves the text column 40 pixels wide.
    return qMax(tileSize + 2 * padding + tileGap + 40, viewport);
}

NotificationCardDelegate::Layout NotificationCardDelegate::_layout(const QRect &rect,
                                                                   const QModelIndex &index) const {
    Layout layout;
    const bool last = index.row() == index.model()->rowCount() - 1;
    // The gap below a card is part of its own row, except in the last row. The half-pixel inset
    // centres the border on pixels: a 100-pixel row that is not last has its card from 0.5 to
    // 89.5.
    layout.card = QRectF(rect).adjusted(0.5, 0.5, -0.5, last ? -0.5 : -cardGap - 0.5);
    const qreal left = rect.left() + padding;
    const qreal top = rect.top() + padding;
    layout.tile = QRectF(left, top, tileSize, tileSize);
    const qreal textLeft = left + tileSize + tileGap;
    // `QRect::right()` is one less than the true edge, hence the + 1. A row 360 wide starting at 0
    // has its text at 66 and 280 pixels for it.
    const qreal textWidth = rect.right() + 1 - padding - textLeft;
    const QString title = index.data(NotificationListModel::TitleRole).toString();
    const QString message = index.data(NotificationListModel::MessageRole).toString();
    const QString date = index.data(NotificationListModel::DateRole).toString();
    qreal y = top;
    layout.title = QRectF(textLeft, y, textWidth, wrappedHeight(titleFont(), textWidth, title));
    // An empty title adds neither height nor gap, so the message moves up to the top padding.
    y = layout.title.bottom() + (title.isEmpty() ? 0 : lineGap);
    layout.message =
        QRectF(textLeft, y, textWidth, wrappedHeight(messageFont(), textWidth, message));
    y = layout.message.bottom() + (message.isEmpty() ? 0 : lineGap);
    layout.date = QRectF(textLeft, y, textWidth, wrappedHeight(dateFont(), textWidth, date));
    return layout;
}

QSize NotificationCardDelegate::sizeHint(const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const {
    const int width = _width(option);
    // A height of 0 is enough here, since the tile and the texts depend only on the top and the
    // width. The card rectangle does depend on the height and is not read.
    const Layout layout = _layout(QRect(0, 0, width, 0), index);
    const qreal textBottom = layout.date.bottom();
    // The tile sets the minimum: it ends at 54, so a row with little text is 68 high, or 78 with
    // the gap.
    const qreal content = qMax(layout.tile.bottom(), textBottom) + padding;
    const bool last = index.row() == index.model()->rowCount() - 1;
    return QSize(width, int(std::ceil(content)) + (last ? 0 : cardGap));
}

void NotificationCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const {
    const ColorScheme &colors = CurrentTheme::get().colors;
    const Qt::LayoutDirection direction = option.direction;
    const Layout layout = _layout(option.rect, index);
    const bool seen = index.data(NotificationListModel::SeenRole).toBool();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setLayoutDirection(direction);

    QColor fill = colors.surface;
    QColor border = colors.outlineVariant;
    if (!seen) {
        QColor tint = colors.primary;
        // With alpha 0.07, a surface channel of 1.0 and a primary channel of 0.2 mix to 0.93 +
        // 0.014 = 0.944.
        tint.setAlphaF(colors.dark ? 0.16 : 0.07);
        // The tint over the surface, so the card stays opaque over the page background.
        fill = QColor::fromRgbF(
            colors.surface.redF() * (1 - tint.alphaF()) + tint.redF() * tint.alphaF(),
            colors.surface.greenF() * (1 - tint.alphaF()) + tint.greenF() * tint.alphaF(),
            colors.surface.blueF() * (1 - tint.alphaF()) + tint.blueF() * tint.alphaF());
        border = colors.primary;
    } else {
        border.setAlphaF(0.6);
    }
    painter->setPen(QPen(border, seen ? 1.0 : 1.2));
    painter->setBrush(fill);
    painter->drawRoundedRect(layout.card, cornerRadius, cornerRadius);
    if (option.state & QStyle::State_HasFocus)
        FocusRing::paint(*painter, layout.card, cornerRadius);

    // The card was drawn unmirrored because its left and right insets are equal; the tile and
    // texts are not symmetric.
    const RtlMirror mirrored(QRectF(option.rect), direction);
    const QRectF tile = mirrored(layout.tile);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colors.primaryContainer);
    painter->drawRoundedRect(tile, 12, 12);
    MaterialIcons::paint(*painter, tile.adjusted(9, 9, -9, -9), QStringLiteral("notifications"),
                         seen ? IconVariant::outlined : IconVariant::filled,
                         colors.onPrimaryContainer, direction);

    // The wrap flag has to match the one in `wrappedHeight`, or the drawn lines would not fit the
    // measured heights.
    const int align = int(mirrored.start() | Qt::AlignTop) | Qt::TextWordWrap;
    painter->setPen(colors.onSurface);
    painter->setFont(titleFont());
    painter->drawText(mirrored(layout.title), align,
                      index.data(NotificationListModel::TitleRole).toString());
    painter->setFont(messageFont());
    painter->drawText(mirrored(layout.message), align,
                      index.data(NotificationListModel::MessageRole).toString());
    painter->setPen(colors.onSurfaceVariant);
    painter->setFont(dateFont());
    // A date and time alone has no direction of its own: it is given, so the two keep their
    // order.
    const int dateDirection =
        mirrored.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    painter->drawText(mirrored(layout.date), align | dateDirection,
                      index.data(NotificationListModel::DateRole).toString());
    painter->restore();
}

} // namespace kelvora
