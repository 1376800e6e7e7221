#include "widgets/general/card_surface.h"

#include <QPainter>

CardSurface::CardSurface(QWidget *parent) : CardSurface(Look{}, parent) {}

CardSurface::CardSurface(Look look, QWidget *parent) : QWidget(parent), _look(std::move(look)) {
    connect(&CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void CardSurface::paintEvent(QPaintEvent *) {
    const ColorScheme &colors = CurrentTheme::get().colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(_look.fill.of(colors));
    QRectF shape(rect());
    if (_look.outline) {
        // The hairline on the pixel grid, wholly inside the widget.
        painter.setPen(QPen(_look.outline->of(colors), 1));
        shape.adjust(0.5, 0.5, -0.5, -0.5);
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.drawRoundedRect(shape, _look.radius, _look.radius);
}
