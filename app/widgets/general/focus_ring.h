#pragma once

#include "kelvora_export.h"

#include <QRectF>

class QPainter;

namespace kelvora {

// The keyboard focus mark of painted elements (cards, tiles): a solid ring in the scheme's
// primary colour, drawn just inside the element's rounded outline so it stays within what the
// view repaints when the focus moves, lined inside with the surface colour so it shows on
// coloured surfaces too. The same in both themes, by role.
class KELVORA_APP_EXPORT FocusRing {
public:
    FocusRing() = delete;

    static void paint(QPainter &painter, const QRectF &shape, qreal radius);

    static constexpr qreal width = 2;
};

} // namespace kelvora
