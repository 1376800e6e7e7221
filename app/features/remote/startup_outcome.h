#pragma once

#include "kelvora_export.h"

#include "features/remote/version_check_result.h"

#include <QString>
#include <optional>

namespace kelvora {

// Where the start-up sequence ended; the gate decides from it which screen to show.
struct KELVORA_CORE_EXPORT StartupOutcome {
    std::optional<VersionCheckResult> versionCheck;
    bool isLoggedIn = false;
    bool requiresProfileCompletion = false;
    std::optional<QString> errorMessage;
    std::optional<QString> details;
    // The configuration's start message at the time the outcome was made.
    std::optional<QString> startupMessage;
    bool isUnderConstruction = false;

    static StartupOutcome ready(VersionCheckResult versionCheck, bool isLoggedIn,
                                bool requiresProfileCompletion = false);
    static StartupOutcome remoteConfigFailed(QString errorMessage,
                                             std::optional<QString> details = std::nullopt);
    static StartupOutcome underConstruction(VersionCheckResult versionCheck);
};

} // namespace kelvora
