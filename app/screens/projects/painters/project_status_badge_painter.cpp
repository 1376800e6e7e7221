#include "screens/projects/painters/project_status_badge_painter.h"

#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "utils/case_status_utils.h"
#include "utils/readable_color.h"
#include "widgets/general/app_fonts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kelvora {

QFont ProjectStatusBadgePainter::font() {
    static const QFont font = AppFonts::vazir(fontPixelSize, QFont::Bold);
    return font;
}

QString ProjectStatusBadgePainter::shownLabel(const QString &status) {
    const QFontMetricsF metrics(font());
    return metrics.elidedText(CaseStatusUtils::displayName(status), Qt::ElideRight,
                              maxWidth - 2 * horizontalPadding);
}

QSizeF ProjectStatusBadgePainter::size(const QString &status) {
    const QFontMetricsF metrics(font());
    const qreal width = metrics.horizontalAdvance(shownLabel(status)) + 2 * horizontalPadding;
    return {std::min(maxWidth, std::ceil(width)), height};
}

QRectF ProjectStatusBadgePainter::paint(QPainter &painter, const QRectF &rect,
                                        const QString &status, Qt::LayoutDirection direction) {
    const QSizeF pill = size(status);
    const qreal x = direction == Qt::RightToLeft ? rect.right() - pill.width() : rect.left();
    const QRectF area(x, rect.top() + (rect.height() - pill.height()) / 2, pill.width(),
                      pill.height());
    const QColor color = CaseStatusUtils::colorFor(status);
    QColor background = color;
    background.setAlphaF(backgroundOpacity);
    // The label in a tone of the status colour that reads on its own tint over a dark card.
    const QColor text =
        ThemeConfigs::readableAccent(color, CurrentTheme::get().colors, backgroundOpacity);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
    const ColorScheme &colors = CurrentTheme::get().colors;
    QColor shown = text;
    if (!colors.dark) {
        // On light pages the label is a shade of the status colour that reads at 4.5:1 on the
        // pill, even where the pill sits on a darker (hovered or pressed) row.
        const QColor row = colors.outlineVariant;
        const QColor under =
            QColor::fromRgbF(row.redF() + (color.redF() - row.redF()) * backgroundOpacity,
                             row.greenF() + (color.greenF() - row.greenF()) * backgroundOpacity,
                             row.blueF() + (color.blueF() - row.blueF()) * backgroundOpacity);
        shown = ReadableColor::on(color, under);
    }
    painter.setPen(shown);
    painter.setFont(font());
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, shownLabel(status));
    painter.restore();
    return area;
}

} // namespace kelvora
