#include "screens/projects/widgets/project_card_delegate.h"

#include "configs/theme.h"
#include "screens/projects/painters/project_card_divider_painter.h"
#include "screens/projects/painters/project_status_badge_painter.h"
#include "screens/projects/widgets/project_list_model.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/material_icons.h"
#include "widgets/general/soft_card_shadow.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString personIcon = QStringLiteral("person");
const QString courtIcon = QStringLiteral("account_balance");
const QString clockIcon = QStringLiteral("schedule");
const QString footerLabel = QStringLiteral("  آخرین بهروزرسانی: ");
const QString detailsLabel = QStringLiteral("نمایش جزئیات");
constexpr qreal footerIconSize = 14;
constexpr qreal detailsArrowSize = 16;
constexpr qreal detailsArrowGap = 4;
constexpr qreal detailsButtonPadding = 8;

qreal lineSpacing(const QFont &font) {
    return QFontMetricsF(font).lineSpacing();
}

float measured(float &cache, const QString &text, const QFont &font) {
    if (cache < 0)
        cache = float(QFontMetricsF(font).horizontalAdvance(text));
    return cache;
}

// A text takes one line when it fits the width, else it wraps and is held to two lines.
int linesFor(float advance, qreal width) {
    return advance <= width ? 1 : ProjectCardDelegate::maxLines;
}

qreal titleWidth(qreal cardWidth, const QString &status) {
    return cardWidth - 2 * ProjectCardDelegate::padding -
           ProjectStatusBadgePainter::size(status).width() - ProjectCardDelegate::titleGap;
}

qreal detailTextWidth(qreal cardWidth) {
    return cardWidth - 2 * ProjectCardDelegate::padding - ProjectCardDelegate::detailIconSize -
           ProjectCardDelegate::detailIconGap;
}

// `rect` given left to right inside `card`, placed for the reading direction.
QRectF visual(const QRectF &card, const QRectF &rect, Qt::LayoutDirection direction) {
    if (direction != Qt::RightToLeft)
        return rect;
    return QRectF(card.left() + card.right() - rect.right(), rect.top(), rect.width(),
                  rect.height());
}

// Draws `text` wrapped into at most `maxLines` lines of `rect`, the last one elided when text
// remains; aligned to the start side of `direction`.
void drawLines(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
               const QColor &color, int maxLines, Qt::LayoutDirection direction) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(direction == Qt::RightToLeft ? Qt::AlignRight | Qt::AlignAbsolute
                                                     : Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF metrics(font);
    const qreal spacing = metrics.lineSpacing();
    painter.save();
    painter.setPen(color);
    painter.setFont(font);
    layout.beginLayout();
    qreal y = 0;
    int drawn = 0; // lines drawn from the layout; an elided last line is drawn apart
    QString elided;
    for (int count = 0; count < maxLines; ++count) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(rect.width());
        const int end = line.textStart() + line.textLength();
        if (count == maxLines - 1 && end < text.size()) {
            // Text remains after the last allowed line: that line ends with an ellipsis.
            elided = metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, rect.width());
            break;
        }
        line.setPosition(QPointF(0, y));
        y += spacing;
        ++drawn;
    }
    layout.endLayout();
    for (int i = 0; i < drawn; ++i)
        layout.lineAt(i).draw(&painter, rect.topLeft());
    if (!elided.isEmpty()) {
        QTextOption single = option;
        single.setWrapMode(QTextOption::NoWrap);
        painter.drawText(QRectF(rect.left(), rect.top() + y, rect.width(), spacing), elided,
                         single);
    }
    painter.restore();
}

} // namespace

ProjectCardDelegate::ProjectCardDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QFont ProjectCardDelegate::titleFont() {
    static const QFont font = AppFonts::vazir(15, QFont::Bold);
    return font;
}

QFont ProjectCardDelegate::detailFont() {
    static const QFont font = AppFonts::vazir(13);
    return font;
}

QFont ProjectCardDelegate::footerFont() {
    static const QFont font = AppFonts::vazir(12);
    return font;
}

int ProjectCardDelegate::cardHeight(const ProjectListModel &model, int row, qreal width) {
    const ProjectModel &project = model.project(row);
    const ProjectListModel::CardTexts &texts = model.cardTexts(row);
    const int titleLines = linesFor(measured(texts.titleAdvance, project.title, titleFont()),
                                    titleWidth(width, project.status));
    const qreal detailWidth = detailTextWidth(width);
    const int clientLines =
        linesFor(measured(texts.clientAdvance, texts.client, detailFont()), detailWidth);
    const int courtLines =
        linesFor(measured(texts.courtAdvance, texts.court, detailFont()), detailWidth);
    const qreal titleBlock =
        std::max(titleLines * lineSpacing(titleFont()), ProjectStatusBadgePainter::height);
    const qreal detailLine = lineSpacing(detailFont());
    const qreal height = padding + titleBlock + sectionGap + clientLines * detailLine + rowGap +
                         courtLines * detailLine + sectionGap + dividerHeight + footerHeight +
                         bottomPadding;
    return int(std::ceil(height));
}

QSize ProjectCardDelegate::sizeHint(const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const {
    const auto *model = qobject_cast<const ProjectListModel *>(index.model());
    if (!model)
        return QStyledItemDelegate::sizeHint(option, index);
    return QSize(option.rect.width(), cardHeight(*model, index.row(), option.rect.width()));
}

QRectF ProjectCardDelegate::detailsButtonRect(const QRectF &card, Qt::LayoutDirection direction) {
    const QFontMetricsF metrics(footerFont());
    const qreal width = metrics.horizontalAdvance(detailsLabel) + detailsArrowGap +
                        detailsArrowSize + 2 * detailsButtonPadding;
    const QRectF rect(card.right() - padding - width + detailsButtonPadding,
                      card.bottom() - bottomPadding - footerHeight, width, footerHeight);
    return visual(card, rect, direction);
}

void ProjectCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const {
    const auto *model = qobject_cast<const ProjectListModel *>(index.model());
    if (!model)
        return;
    const int row = index.row();
    const ProjectModel &project = model->project(row);
    const ProjectListModel::CardTexts &texts = model->cardTexts(row);
    const Theme &theme = CurrentTheme::get();
    const ColorScheme &colors = theme.colors;
    const Qt::LayoutDirection direction = option.direction;
    const QRectF card = QRectF(option.rect);
    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool focused = option.state & QStyle::State_HasFocus;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    softCardShadow(theme).paint(*painter, card, cornerRadius);
    QColor background = texts.closed ? colors.surfaceContainerLow : colors.surface;
    QColor border = colors.outlineVariant;
    if (texts.closed)
        border.setAlphaF(0.5);
    if (hovered || focused)
        border = colors.primary;
    painter->setPen(QPen(border, 1));
    painter->setBrush(background);
    painter->drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);

    // Title and pill.
    const qreal innerLeft = card.left() + padding;
    const qreal innerWidth = card.width() - 2 * padding;
    qreal y = card.top() + padding;
    const qreal titleSpacing = lineSpacing(titleFont());
    const qreal availableTitle = titleWidth(card.width(), project.status);
    const int titleLines =
        linesFor(measured(texts.titleAdvance, project.title, titleFont()), availableTitle);
    const qreal titleBlock = std::max(titleLines * titleSpacing, ProjectStatusBadgePainter::height);
    const QColor titleColor = texts.closed ? colors.onSurfaceVariant : colors.onSurface;
    drawLines(
        *painter,
        visual(card, QRectF(innerLeft, y, availableTitle, titleLines * titleSpacing), direction),
        project.title, titleFont(), titleColor, maxLines, direction);
    const QSizeF pill = ProjectStatusBadgePainter::size(project.status);
    const QRectF pillRect(card.right() - padding - pill.width(), y, pill.width(),
                          std::min(titleSpacing, titleBlock));
    // The pill stands at the end side: pass the mirrored rect and paint from its start.
    ProjectStatusBadgePainter::paint(*painter, visual(card, pillRect, direction), project.status,
                                     Qt::LeftToRight);
    y += titleBlock + sectionGap;

    // Detail rows.
    const qreal detailLine = lineSpacing(detailFont());
    const qreal detailWidth = detailTextWidth(card.width());
    QColor detailColor = colors.onSurface;
    QColor mutedColor = colors.onSurfaceVariant;
    mutedColor.setAlphaF(0.7);
    const auto detailRow = [&](const QString &icon, const QString &text, float &advance,
                               bool muted) {
        const int lines = linesFor(measured(advance, text, detailFont()), detailWidth);
        const QRectF iconRect(innerLeft, y + (detailLine - detailIconSize) / 2, detailIconSize,
                              detailIconSize);
        MaterialIcons::paint(*painter, visual(card, iconRect, direction), icon,
                             IconVariant::outlined, colors.onSurfaceVariant, direction);
        const QRectF textRect(innerLeft + detailIconSize + detailIconGap, y, detailWidth,
                              lines * detailLine);
        drawLines(*painter, visual(card, textRect, direction), text, detailFont(),
                  muted ? mutedColor : detailColor, maxLines, direction);
        y += lines * detailLine;
    };
    detailRow(personIcon, texts.client, texts.clientAdvance, texts.clientMuted);
    y += rowGap;
    detailRow(courtIcon, texts.court, texts.courtAdvance, texts.courtMuted);
    y += sectionGap;

    ProjectCardDividerPainter::paint(*painter, QRectF(innerLeft, y, innerWidth, dividerHeight),
                                     colors.outlineVariant);
    y += dividerHeight;

    // Footer: last update at the start, the details button at the end.
    const QRectF footer(innerLeft, y, innerWidth, footerHeight);
    const QRectF clockRect(footer.left(), footer.center().y() - footerIconSize / 2, footerIconSize,
                           footerIconSize);
    MaterialIcons::paint(*painter, visual(card, clockRect, direction), clockIcon,
                         IconVariant::outlined, colors.onSurfaceVariant, direction);
    const QRectF button = detailsButtonRect(card, direction);
    const QRectF buttonLtr = visual(card, button, direction);
    const QRectF updateRect(clockRect.right(), footer.top(),
                            buttonLtr.left() - clockRect.right() - 4, footerHeight);
    painter->setFont(footerFont());
    painter->setPen(colors.onSurfaceVariant);
    const QFontMetricsF footerMetrics(footerFont());
    const QString update = footerMetrics.elidedText(footerLabel + texts.lastUpdate, Qt::ElideRight,
                                                    updateRect.width());
    QTextOption footerOption;
    footerOption.setTextDirection(direction);
    footerOption.setWrapMode(QTextOption::NoWrap);
    footerOption.setAlignment((direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
                              Qt::AlignAbsolute | Qt::AlignVCenter);
    painter->drawText(visual(card, updateRect, direction), update, footerOption);

    // The details button reads label then arrow along the reading direction.
    const QRectF labelRect(buttonLtr.left() + detailsButtonPadding, buttonLtr.top(),
                           buttonLtr.width() - 2 * detailsButtonPadding - detailsArrowSize -
                               detailsArrowGap,
                           buttonLtr.height());
    const QRectF arrowRect(labelRect.right() + detailsArrowGap,
                           buttonLtr.center().y() - detailsArrowSize / 2, detailsArrowSize,
                           detailsArrowSize);
    if (hovered) {
        QColor wash = colors.primary;
        wash.setAlphaF(0.08);
        painter->setPen(Qt::NoPen);
        painter->setBrush(wash);
        painter->drawRoundedRect(button.adjusted(0, 4, 0, -4), 8, 8);
    }
    QFont buttonFont = footerFont();
    buttonFont.setWeight(QFont::DemiBold);
    painter->setFont(buttonFont);
    painter->setPen(colors.primary);
    painter->drawText(visual(card, labelRect, direction), Qt::AlignCenter | Qt::TextSingleLine,
                      detailsLabel);
    MaterialIcons::paint(*painter, visual(card, arrowRect, direction), MaterialIcons::arrowForward,
                         IconVariant::filled, colors.primary, direction);
    painter->restore();
}
