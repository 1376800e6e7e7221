#pragma once

#include "kelvora_export.h"

#include <QColor>
#include <QSizeF>

class QPainter;

namespace kelvora {

// A vertical dashed line down the middle of an area: dashes 5 long with gaps of 4, 2 wide.
class KELVORA_APP_EXPORT DashedLinePainter {
public:
    explicit DashedLinePainter(QColor color) : _color(color) {}

    // Paints in an area of `size` whose top left is the painter's origin.
    void paint(QPainter &painter, const QSizeF &size) const;

    static constexpr qreal strokeWidth = 2;
    static constexpr qreal dashLength = 5;
    static constexpr qreal pitch = 9; // dash and gap

private:
    QColor _color;
};

} // namespace kelvora
