#pragma once

#include "kelvora_export.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace kelvora {

// The dashed rule between a case card's details and its footer: dashes 3 long every 5 from
// the start of the width, at half the height, the last one cut at the edge.
class KELVORA_APP_EXPORT ProjectCardDividerPainter {
public:
    static QList<QRectF> dashRects(const QSizeF &size);
    static void paint(QPainter &painter, const QRectF &rect, const QColor &color);

    static constexpr qreal dashLength = 3;
    static constexpr qreal pitch = 5;
    static constexpr qreal thickness = 1;
};

} // namespace kelvora
