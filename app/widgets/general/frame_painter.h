#pragma once

#include "kelvora_export.h"

#include <QMargins>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

namespace kelvora {

// Frames (a card's shadow, surface, border, a stripe along one side) painted from a nine-slice
// sample: the frame is drawn once around a small square card, cut into corners, edges and middle,
// and the edges and the middle are stretched to the card's size. Every card of a list shares the
// sample whatever its width and height; the soft shadow's blur and the antialiased outline,
// drawn for each card and frame, were most of a card's time. Samples are kept in QPixmapCache,
// under the one budget that cache has for the whole program.
namespace FramePainter {

struct KELVORA_APP_EXPORT Frame {
    // Everything the drawing depends on besides the card's size (colours, radius, direction).
    QString key;
    // How far the drawing reaches beyond the card on each side (a shadow).
    QMargins reach;
    // Rows and columns at each end of the card that hold anything not the same along the side
    // (the rounded corners and the shadow's blur around them).
    int corner = 0;
    // A card off the pixel grid drawn at the nearest whole pixels (it moves by less than half a
    // pixel) rather than directly.
    bool snapToPixels = false;
};

using Draw = std::function<void(QPainter &painter, const QRectF &card)>;

// Paints the frame of `card` as `draw` would paint it there. A card off the pixel grid (unless
// snapped), one too small for the slices or a painter that rotates or shears paints through
// `draw` directly.
KELVORA_APP_EXPORT void paint(QPainter &painter, const QRectF &card, const Frame &frame,
                              const Draw &draw);

// Whether `card` under this painter is drawn from the slices (false: directly).
KELVORA_APP_EXPORT bool usesSlices(const QPainter &painter, const QRectF &card, const Frame &frame);

} // namespace FramePainter

} // namespace kelvora
