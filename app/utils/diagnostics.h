#pragma once

#include "kelvora_export.h"

#include <QLoggingCategory>

namespace kelvora {

// Diagnostic lines of the client. Release builds keep the category silent unless
// KELVORA_DIAGNOSTICS=1 is set; debug builds emit it.
KELVORA_CORE_EXPORT const QLoggingCategory &lcApp();

namespace Diagnostics {
// Turns the category on or off according to the build and the environment; called once at start.
KELVORA_CORE_EXPORT void configure();
// True when diagnostic lines are emitted.
KELVORA_CORE_EXPORT bool enabled();
// Replaces the value of every "token" member in a JSON text with asterisks.
KELVORA_CORE_EXPORT QString maskTokens(const QString &text);
} // namespace Diagnostics

} // namespace kelvora
