/*
 * Paints a case file's tile from the model's roles and the view's option, keeping nothing between
 * calls. The card and focus ring come first, then the icon and title as one vertically centred
 * block, and last the check mark of a selected tile. The title has to be wrapped before the icon
 * is placed, because the number of lines decides where the block starts.
 */
#include "screens/projects/widgets/file_tile_delegate.h"

#include "configs/theme.h"
#include "screens/projects/widgets/case_file_list_model.h"
#include "screens/projects/widgets/file_icon.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/focus_ring.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/rtl_mirror.h"

#include <QPainter>
#include <QTextLayout>

namespace kelvora {

namespace {

// Up to `maxLines` lines of `text` in `width`, the last one cut with an ellipsis.
QStringList wrappedLines(const QString &text, const QFont &font, qreal width, int maxLines) {
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // createLine returns an invalid line once the text is used up, which ends the loop for titles
    // that need fewer lines than allowed.
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // On the last allowed line everything still left is taken, not just what fits, so that
        // elidedText can tell whether to cut; a rest that fits comes back unchanged. With two
        // lines this happens when one is already stored. simplified() turns line breaks and runs
        // of blanks into single blanks for the one-line text.
        if (lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart());
            lines.append(QFontMetricsF(font).elidedText(rest.simplified(), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace

void FileTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const {
    const auto &colors = CurrentTheme::get().colors;
    const bool selected = index.data(CaseFileListModel::selectedRole).toBool();
    const auto kind = FileKind(index.data(CaseFileListModel::kindRole).toInt());
    const QString title = index.data(CaseFileListModel::titleRole).toString();
    // The inset is half the widest border, 1.5 / 2, so a selected card's stroke stays inside the
    // tile; using it for both states keeps the card from moving on selection.
    const QRectF card = QRectF(option.rect).adjusted(0.75, 0.75, -0.75, -0.75);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor fill = colors.surfaceContainerLowest;
    // The selected fill replaces the surface colour, so at 8 % what the view has painted beneath
    // shows through.
    if (selected) {
        fill = colors.primary;
        fill.setAlphaF(0.08);
    }
    QColor border = colors.outlineVariant;
    qreal borderWidth = 1;
    if (selected) {
        border = colors.primary;
        borderWidth = 1.5;
    }
    painter->setPen(QPen(border, borderWidth));
    painter->setBrush(fill);
    painter->drawRoundedRect(card, cornerRadius, cornerRadius);
    if (option.state & QStyle::State_HasFocus)
        FocusRing::paint(*painter, card, cornerRadius);

    const QFont font = AppFonts::vazir(titlePixelSize, QFont::Bold);
    const QFontMetricsF metrics(font);
    const qreal padding = 12;
    const qreal textWidth = card.width() - 2 * padding;
    // A tile no wider than its two paddings, 24 in all, has no room for text and shows just the
    // icon.
    const QStringList lines =
        textWidth > 0 ? wrappedLines(title, font, textWidth, 2) : QStringList();
    const qreal gap = 10;
    const qreal blockHeight = iconSize + gap + lines.size() * metrics.height();
    // The block is centred but starts at least 12 below the card's top. With two lines of 20 it is
    // 58 + 10 + 40 = 108 high: in a card of 160 it starts at 26, in one of 120 the 6 is raised to
    // 12.
    qreal y = card.top() + qMax<qreal>(padding, (card.height() - blockHeight) / 2);
    FileIcon::paint(*painter, QRectF(card.center().x() - iconSize / 2.0, y, iconSize, iconSize),
                    kind);
    y += iconSize + gap;
    painter->setFont(font);
    painter->setPen(colors.onSurface);
    for (const QString &line : lines) {
        painter->drawText(QRectF(card.left() + padding, y, textWidth, metrics.height()),
                          Qt::AlignCenter, line);
        y += metrics.height();
    }
    if (selected) {
        // The horizontal place set here does not last: the translation below moves the left edge
        // to 8 inside the card's left side, and the mirror takes it to the right side for
        // right-to-left.
        const QRectF mark(card.center().x() - checkSize / 2.0, card.top() + 8, checkSize,
                          checkSize);
        // At the start corner of the tile.
        const QRectF placed =
            RtlMirror(card, option.direction)(mark.translated(card.left() - mark.left() + 8, 0));
        MaterialIcons::paint(*painter, placed, QStringLiteral("check_circle"), IconVariant::filled,
                             colors.primary);
    }
    painter->restore();
}

} // namespace kelvora
