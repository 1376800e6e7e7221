#include "widgets/general/card_surface.h"

#include <QPainter>

namespace kelvora {

CardSurface::CardSurface(QWidget *parent) : CardSurface(Look{}, parent) {}

CardSurface::CardSurface(Look look, QWidget *parent) : QWidget(parent), _look(std::move(look)) {
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void CardSurface::paintShape(QPainter &painter, const QRectF &rect, const QColor &fill,
                             const QColor &outline, qreal radius) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill);
    QRectF shape = rect;
    if (outline.isValid()) {
        // The hairline on the pixel grid, wholly inside the rect.
        painter.setPen(QPen(outline, 1));
        shape.adjust(0.5, 0.5, -0.5, -0.5);
    } else {
        painter.setPen(Qt::NoPen);
    }
    if (radius < 0)
        painter.drawEllipse(shape);
    else
        painter.drawRoundedRect(shape, radius, radius);
}

void CardSurface::paintEvent(QPaintEvent *) {
    const ColorScheme &colors = CurrentTheme::get().colors;
    QPainter painter(this);
    paintShape(painter, QRectF(rect()), _look.fill.of(colors),
               _look.outline ? _look.outline->of(colors) : QColor(), _look.radius);
}

} // namespace kelvora
