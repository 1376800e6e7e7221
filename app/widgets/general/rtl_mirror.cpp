/*
 * Mirrors a rect within its row for right-to-left painting.
 */
#include "widgets/general/rtl_mirror.h"

namespace kelvora {

QRectF RtlMirror::operator()(const QRectF &rect) const {
    if (!_rightToLeft)
        return rect;
    // In a row from 0 to 100, a rect from 10 to 30 lands at 70 to 90.
    return QRectF(_row.left() + _row.right() - rect.right(), rect.top(), rect.width(),
                  rect.height());
}

Qt::Alignment RtlMirror::start() const {
    // AlignAbsolute keeps Qt from swapping the side again.
    return (_rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
}

} // namespace kelvora
