#pragma once

#include "kelvora_export.h"

#include <QPointF>
#include <QSizeF>

class QPainter;

namespace kelvora {

// The faint highlight on header cards: a very light white disc far above the start corner,
// seen through the card's rounded outline.
class KELVORA_APP_EXPORT HeaderGlassPainter {
public:
    struct Circle {
        QPointF centre;
        qreal radius = 0;
    };

    // The disc for a card of `size`, in the card's coordinates (origin at the top left).
    static Circle circle(const QSizeF &size);
    static void paint(QPainter &painter, const QSizeF &size);

    static constexpr qreal cornerRadius = 14;
    static constexpr qreal opacity = 0.0245;
    static constexpr qreal centreX = -1.45;  // × width
    static constexpr qreal centreY = -2.028; // × height
    static constexpr qreal reachX = 1.88;    // × width
    static constexpr qreal reachY = 2.028;   // × height
};

} // namespace kelvora
