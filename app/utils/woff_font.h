#pragma once

#include "kelvora_export.h"

#include <QByteArray>

#include <optional>

namespace kelvora {

// Fonts in the WOFF 1.0 wrapper (the icon fonts): its tables are compressed one by one, which
// the font library undoes every time it opens the font (once to register it, once more for
// every face drawn from it). Unwrapped once into the plain font the wrapper holds, the font
// opens from memory as it is.
namespace WoffFont {

// The plain TrueType/OpenType font held by `woff`, or none when `woff` is not a well-formed
// WOFF 1.0 font (then the caller hands the font library the original).
KELVORA_CORE_EXPORT std::optional<QByteArray> unwrap(const QByteArray &woff);

} // namespace WoffFont

} // namespace kelvora
