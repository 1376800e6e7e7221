#pragma once

#include "kelvora_export.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace kelvora {

// The two small concave fillets at the seam between the method tabs that make the active tab
// look joined to the panel below: one at the top in the inactive tab's colour, rounding the
// active tab's inner top corner, and one at the bottom in the panel's colour, curving the
// inactive tab's inner bottom corner into the panel. Drawn for an active tab on the start
// side or the end side, in left-to-right terms and mirrored for a right-to-left row.
class KELVORA_APP_EXPORT MethodTabJunctionPainter {
public:
    MethodTabJunctionPainter(bool activeOnStart, QColor inactiveColor, QColor panelColor,
                             Qt::LayoutDirection direction = Qt::RightToLeft)
        : _activeOnStart(activeOnStart), _inactiveColor(inactiveColor), _panelColor(panelColor),
          _direction(direction) {}

    // Paints over a tab row of `row` whose two tabs split it in the middle.
    void paint(QPainter &painter, const QRectF &row) const;
    // True when the painting differs from what `old` painted.
    bool shouldRepaint(const MethodTabJunctionPainter &old) const;

    // The fillets' squares in `row` (top, bottom), after mirroring.
    QRectF topFillet(const QRectF &row) const;
    QRectF bottomFillet(const QRectF &row) const;

    static constexpr qreal size = 10;

private:
    // Whether the active tab is on the left of the row as drawn.
    bool _activeOnLeft() const;

    bool _activeOnStart;
    QColor _inactiveColor;
    QColor _panelColor;
    Qt::LayoutDirection _direction;
};

} // namespace kelvora
