#include "widgets/general/header_dashed_divider_painter.h"

#include <QPainter>

#include <cmath>

namespace kelvora {

QList<QRectF> HeaderDashedDividerPainter::dashRects(const QSizeF &size) {
    QList<QRectF> dashes;
    const int count = int(std::floor((size.width() + gap) / pitch));
    if (count <= 0)
        return dashes;
    const qreal start = (size.width() - (count * pitch - gap)) / 2;
    const qreal top = (size.height() - dashThickness) / 2;
    dashes.reserve(count);
    for (int i = 0; i < count; ++i)
        dashes.append(QRectF(start + i * pitch, top, dashLength, dashThickness));
    return dashes;
}

void HeaderDashedDividerPainter::paint(QPainter &painter, const QSizeF &size) {
    const QList<QRectF> dashes = dashRects(size);
    if (dashes.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(color));
    for (const QRectF &dash : dashes)
        painter.drawRoundedRect(dash, cornerRadius, cornerRadius);
    painter.restore();
}

} // namespace kelvora
