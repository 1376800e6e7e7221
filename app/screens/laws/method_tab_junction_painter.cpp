#include "screens/laws/method_tab_junction_painter.h"

#include <QPainter>
#include <QPainterPath>

namespace kelvora {

bool MethodTabJunctionPainter::_activeOnLeft() const {
    return _activeOnStart == (_direction == Qt::LeftToRight);
}

QRectF MethodTabJunctionPainter::topFillet(const QRectF &row) const {
    const qreal seam = row.center().x();
    // On the active side of the seam, at the top.
    const qreal left = _activeOnLeft() ? seam - size : seam;
    return QRectF(left, row.top(), size, size);
}

QRectF MethodTabJunctionPainter::bottomFillet(const QRectF &row) const {
    const qreal seam = row.center().x();
    // On the inactive side of the seam, at the bottom.
    const qreal left = _activeOnLeft() ? seam : seam - size;
    return QRectF(left, row.bottom() - size, size, size);
}

void MethodTabJunctionPainter::paint(QPainter &painter, const QRectF &row) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const bool activeLeft = _activeOnLeft();

    // Top: the square minus a quarter circle centred away from the seam, inside the active tab.
    const QRectF top = topFillet(row);
    QPainterPath topPath;
    topPath.addRect(top);
    QPainterPath topHole;
    const QPointF topCentre(activeLeft ? top.left() : top.right(), top.bottom());
    topHole.addEllipse(topCentre, size, size);
    painter.setBrush(_inactiveColor);
    painter.drawPath(topPath.subtracted(topHole));

    // Bottom: the square minus a quarter circle centred away from the seam, inside the
    // inactive tab, filled in the panel's colour.
    const QRectF bottom = bottomFillet(row);
    QPainterPath bottomPath;
    bottomPath.addRect(bottom);
    QPainterPath bottomHole;
    const QPointF bottomCentre(activeLeft ? bottom.right() : bottom.left(), bottom.top());
    bottomHole.addEllipse(bottomCentre, size, size);
    painter.setBrush(_panelColor);
    painter.drawPath(bottomPath.subtracted(bottomHole));
    painter.restore();
}

bool MethodTabJunctionPainter::shouldRepaint(const MethodTabJunctionPainter &old) const {
    return old._activeOnStart != _activeOnStart || old._inactiveColor != _inactiveColor ||
           old._panelColor != _panelColor || old._direction != _direction;
}

} // namespace kelvora
