#include "widgets/general/header_glass_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kelvora {

HeaderGlassPainter::Circle HeaderGlassPainter::circle(const QSizeF &size) {
    const qreal w = size.width();
    const qreal h = size.height();
    return Circle{QPointF(centreX * w, centreY * h), std::hypot(reachX * w, reachY * h)};
}

void HeaderGlassPainter::paint(QPainter &painter, const QSizeF &size) {
    const Circle disc = circle(size);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), size), cornerRadius, cornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(clip);
    QColor white(Qt::white);
    white.setAlphaF(float(opacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(white);
    painter.drawEllipse(disc.centre, disc.radius, disc.radius);
    painter.restore();
}

} // namespace kelvora
