#pragma once

#include <QLoggingCategory>

// Diagnostic lines of the client. Release builds keep the category silent unless
// KELVORA_DIAGNOSTICS=1 is set; debug builds emit it.
Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace Diagnostics {
// Turns the category on or off according to the build and the environment; called once at start.
void configure();
// True when diagnostic lines are emitted.
bool enabled();
// Replaces the value of every "token" member in a JSON text with asterisks.
QString maskTokens(const QString &text);
} // namespace Diagnostics
