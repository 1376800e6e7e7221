#include "widgets/general/focus_ring.h"

#include "configs/theme.h"

#include <QPainter>
#include <algorithm>

namespace kelvora {

void FocusRing::paint(QPainter &painter, const QRectF &shape, qreal radius) {
    const ColorScheme &colors = CurrentTheme::get().colors;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const auto ring = [&](const QColor &color, qreal penWidth, qreal inset) {
        painter.setPen(QPen(color, penWidth));
        const qreal r = std::max<qreal>(0, radius - inset);
        painter.drawRoundedRect(shape.adjusted(inset, inset, -inset, -inset), r, r);
    };
    ring(colors.primary, width, width / 2);
    // A line of the surface colour inside it, so the ring also shows on a surface of the
    // primary colour (coloured headers, filled buttons).
    ring(colors.surface, 1, width + 0.5);
    painter.restore();
}

} // namespace kelvora
