#pragma once

#include "kelvora_export.h"

#include "configs/theme.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

class QGraphicsDropShadowEffect;
class QPainter;

namespace kelvora {

// One soft shadow under a card.
struct KELVORA_APP_EXPORT CardShadow {
    QColor color;   // alpha included
    QPointF offset; // downwards
    qreal blurRadius = 0;

    // Draws the shadow of a rounded card at `card`, from a blurred image cached per size and
    // colour (many cards on screen share it; a QGraphicsEffect per card would be slow).
    void paint(QPainter &painter, const QRectF &card, qreal cornerRadius) const;
    // The same shadow as a graphics effect, for widgets that cannot paint their own.
    QGraphicsDropShadowEffect *createEffect() const;
    // How far the shadow reaches beyond the card on each side.
    qreal extent() const;

    static constexpr qreal darkOpacity = 0.3;
    static constexpr qreal lightOpacity = 0.08;
    static constexpr qreal offsetDown = 2;
    static constexpr qreal defaultBlurRadius = 8;
};

// The shadow every card of the client uses: the scheme's shadow colour (black when it has
// none) at 30 % in the dark theme and 8 % in the light one, 2 down, blurred by 8.
KELVORA_APP_EXPORT CardShadow softCardShadow(const Theme &theme);

} // namespace kelvora
