/*
 * Holds the factories for the screens that follow start-up and builds one on request, giving null
 * when the factory passed in is empty.
 */
#include "features/remote/startup_targets.h"

#include "utils/diagnostics.h"

namespace kelvora {

StartupTargets::Factory StartupTargets::signIn;
StartupTargets::Factory StartupTargets::completeProfile;
StartupTargets::Factory StartupTargets::home;

QWidget *StartupTargets::build(const Factory &factory, const char *name) {
    if (!factory) {
        qCCritical(lcApp) << "No screen registered for" << name;
        return nullptr;
    }
    return factory();
}

} // namespace kelvora
