#include "screens/projects/painters/dashed_line_painter.h"

#include <QPainter>

namespace kelvora {

void DashedLinePainter::paint(QPainter &painter, const QSizeF &size) const {
    painter.save();
    painter.setPen(QPen(_color, strokeWidth, Qt::SolidLine, Qt::FlatCap));
    const qreal x = size.width() / 2;
    for (qreal y = 0; y < size.height(); y += pitch)
        painter.drawLine(QPointF(x, y), QPointF(x, y + dashLength));
    painter.restore();
}

} // namespace kelvora
