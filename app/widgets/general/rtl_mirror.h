#pragma once

#include "kelvora_export.h"

#include <QRectF>
#include <Qt>

namespace kelvora {

// Painted rows and cards are laid out left to right, measured from their left side; each piece
// is then placed once through this for the reading direction: unchanged left to right, mirrored
// about the middle of the row right to left. Text in a placed rect aligns to start().
class KELVORA_APP_EXPORT RtlMirror {
public:
    RtlMirror(const QRectF &row, Qt::LayoutDirection direction)
        : _row(row), _rightToLeft(direction == Qt::RightToLeft) {}

    // `rect`, given left to right inside the row, where it stands in the reading direction.
    QRectF operator()(const QRectF &rect) const;

    bool isRightToLeft() const { return _rightToLeft; }
    // The start side of the reading direction, as an absolute horizontal alignment.
    Qt::Alignment start() const;

private:
    QRectF _row;
    bool _rightToLeft;
};

} // namespace kelvora
