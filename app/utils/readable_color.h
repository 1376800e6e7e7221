#pragma once

#include "kelvora_export.h"

#include <QColor>

namespace kelvora {

// Colours of a hue of their own (a status, an entry type, the error colour) used as text or
// icons on light surfaces, where the plain colour is often too pale to read.
namespace ReadableColor {

// `color`, darkened at its own hue and saturation until it contrasts with `background` by at
// least `ratio`; `color` itself when it already does.
KELVORA_CORE_EXPORT QColor on(const QColor &color, const QColor &background, qreal ratio = 4.5);

} // namespace ReadableColor

} // namespace kelvora
