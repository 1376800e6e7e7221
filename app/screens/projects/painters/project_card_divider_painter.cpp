#include "screens/projects/painters/project_card_divider_painter.h"

#include <QPainter>

#include <algorithm>

namespace kelvora {

QList<QRectF> ProjectCardDividerPainter::dashRects(const QSizeF &size) {
    QList<QRectF> dashes;
    if (size.width() <= 0)
        return dashes;
    const qreal top = (size.height() - thickness) / 2;
    for (qreal x = 0; x < size.width(); x += pitch)
        dashes.append(QRectF(x, top, std::min(dashLength, size.width() - x), thickness));
    return dashes;
}

void ProjectCardDividerPainter::paint(QPainter &painter, const QRectF &rect, const QColor &color) {
    // Symmetric pattern starting at the edge: mirroring for right-to-left changes nothing
    // but where the cut dash falls, which is not worth a flip.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const QRectF &dash : dashRects(rect.size()))
        painter.drawRect(dash.translated(rect.topLeft()));
    painter.restore();
}

} // namespace kelvora
