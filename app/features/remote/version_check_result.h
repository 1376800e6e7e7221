#pragma once

#include "kelvora_export.h"

#include <QString>
#include <optional>

namespace kelvora {

// Outcome of comparing the installed version with the minimum the server still accepts.
struct KELVORA_CORE_EXPORT VersionCheckResult {
    bool updateRequired = false;
    // Both texts as compared; "" when no comparison was made.
    QString installedVersion;
    QString requiredVersion;
    // The configuration's message, shown on the update screen.
    std::optional<QString> message;
};

} // namespace kelvora
