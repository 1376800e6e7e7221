#include "screens/laws/law_card.h"

#include "configs/theme.h"
#include "widgets/general/soft_card_shadow.h"

#include <QPainter>
#include <QVBoxLayout>

namespace kelvora {

LawCard::LawCard(Style style, QWidget *parent)
    : QWidget(parent), _style(style), _column(new QVBoxLayout(this)) {
    _column->setSpacing(12);
    setStyle(style);
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void LawCard::setStyle(Style style) {
    _style = style;
    // The surface card leaves room around it for its shadow.
    const int m = style == Style::surface ? shadowMargin : 0;
    const int p = style == Style::plain ? 0 : padding;
    _column->setContentsMargins(m + p, m + p, m + p, m + p);
    update();
}

void LawCard::paintEvent(QPaintEvent *) {
    if (_style == Style::plain)
        return;
    const Theme &theme = CurrentTheme::get();
    const ColorScheme &colors = theme.colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_style == Style::surface) {
        const QRectF card = QRectF(rect()).adjusted(shadowMargin, shadowMargin - 2, -shadowMargin,
                                                    -shadowMargin - 2);
        softCardShadow(theme).paint(painter, card, cornerRadius);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.surface);
        painter.drawRoundedRect(card, cornerRadius, cornerRadius);
        return;
    }
    QColor tint = colors.primary;
    tint.setAlphaF(theme.isDark() ? 0.10 : 0.05);
    QColor border = colors.primary;
    border.setAlphaF(0.25);
    painter.setPen(QPen(border, 1));
    painter.setBrush(tint);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace kelvora
