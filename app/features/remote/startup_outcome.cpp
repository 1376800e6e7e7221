/*
 * Makes the three kinds of start-up result, each from a default outcome in which only the fields
 * of its case are set. StartupGate tests the error message first, then maintenance, then the
 * version check.
 */
#include "features/remote/startup_outcome.h"

#include "features/remote/remote_app_config.h"

namespace kelvora {

StartupOutcome StartupOutcome::ready(VersionCheckResult versionCheck, bool isLoggedIn,
                                     bool requiresProfileCompletion) {
    StartupOutcome outcome;
    outcome.versionCheck = std::move(versionCheck);
    outcome.isLoggedIn = isLoggedIn;
    outcome.requiresProfileCompletion = requiresProfileCompletion;
    outcome.startupMessage = RemoteAppConfig::instance().messageOnStart;
    return outcome;
}

// The error message alone marks the failure. The version check stays empty, even if one had
// succeeded before the session check failed.
StartupOutcome StartupOutcome::remoteConfigFailed(QString errorMessage,
                                                  std::optional<QString> details) {
    StartupOutcome outcome;
    outcome.errorMessage = std::move(errorMessage);
    outcome.details = std::move(details);
    return outcome;
}

StartupOutcome StartupOutcome::underConstruction(VersionCheckResult versionCheck) {
    StartupOutcome outcome;
    outcome.versionCheck = std::move(versionCheck);
    outcome.isUnderConstruction = true;
    return outcome;
}

} // namespace kelvora
