/*
 * Paints the cards of the earlier searches at a fixed height, each with an icon, one line of text
 * and either a chevron or a spinner. The model decides through OpeningRole which row shows the
 * spinner, while the angle is held by the delegate and shared by its rows. setSpinnerAngle() just
 * stores that angle, so the caller has to repaint the view for the arc to move.
 */
#include "screens/laws/legal_search_history_delegate.h"

#include "configs/theme.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/rtl_mirror.h"

#include <QPainter>

namespace kelvora {

namespace {
constexpr qreal padding = 14;
constexpr qreal iconSize = 22;
const QString historyIcon = QStringLiteral("history");
} // namespace

QSize LegalSearchHistoryDelegate::sizeHint(const QStyleOptionViewItem &option,
                                           const QModelIndex &) const {
    // 58 for the card and 8 for the gap below it make 66; the text is cut to one line and cannot
    // change the height.
    return QSize(option.rect.width(), rowHeight + rowGap);
}

void LegalSearchHistoryDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const {
    const ColorScheme &colors = CurrentTheme::get().colors;
    const QRectF row = QRectF(option.rect).adjusted(0, 0, 0, -rowGap);
    // Laid out left to right, mirrored once for the reading direction.
    const RtlMirror visual(row, option.direction);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(colors.outlineVariant, 1));
    painter->setBrush((option.state & QStyle::State_MouseOver) ? colors.surfaceContainerHigh
                                                               : colors.surface);
    painter->drawRoundedRect(row.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);

    const QRectF icon(row.left() + padding, row.center().y() - iconSize / 2, iconSize, iconSize);
    MaterialIcons::paint(*painter, visual(icon), historyIcon, IconVariant::round, colors.primary,
                         option.direction);
    const QRectF end(row.right() - padding - 20, row.center().y() - 10, 20, 20);
    if (index.data(OpeningRole).toBool()) {
        painter->setPen(QPen(colors.primary, 2.5, Qt::SolidLine, Qt::RoundCap));
        painter->setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise. The minus sign makes
        // a growing angle turn the arc clockwise: 30 degrees gives a start of -480, with a span of
        // 4320 for three quarters of a circle. The inset of 2 keeps the 2.5-wide pen inside the
        // box.
        painter->drawArc(visual(end).adjusted(2, 2, -2, -2), -_angle * 16, 270 * 16);
    } else {
        MaterialIcons::paint(*painter, visual(end), MaterialIcons::chevronRight,
                             IconVariant::filled, colors.onSurfaceVariant, option.direction);
    }
    const qreal left = icon.right() + 12;
    // The text begins 48 from one edge (14 + 22 + 12) and ends 46 from the other (14 + 20 + 12),
    // so a card 640 wide leaves 546.
    const qreal width = end.left() - 12 - left;
    const QFont font = AppFonts::vazir(14);
    painter->setFont(font);
    painter->setPen(colors.onSurface);
    const Qt::Alignment align = visual.start() | Qt::AlignVCenter;
    // A query may hold line breaks; simplified() folds them into single spaces so that it fits on
    // one line.
    const QString text = index.data(Qt::DisplayRole).toString().simplified();
    painter->drawText(visual(QRectF(left, row.top(), width, row.height())), align,
                      QFontMetricsF(font).elidedText(text, Qt::ElideRight, width));
    painter->restore();
}

} // namespace kelvora
