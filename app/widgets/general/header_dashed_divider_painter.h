#pragma once

#include "kelvora_export.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace kelvora {

// A centred row of short rounded dashes used as a rule inside header cards.
class KELVORA_APP_EXPORT HeaderDashedDividerPainter {
public:
    // The dashes for an area of `size`; none when not even one fits.
    static QList<QRectF> dashRects(const QSizeF &size);
    static void paint(QPainter &painter, const QSizeF &size);

    static constexpr qreal dashLength = 6;
    static constexpr qreal dashThickness = 1.323;
    static constexpr qreal gap = 3;
    static constexpr qreal pitch = dashLength + gap;
    static constexpr qreal cornerRadius = 1;
    static constexpr QRgb color = 0x809CB8D5;
};

} // namespace kelvora
