// Hands the start-up gate its sign-in, profile-completion and shell targets. Each target is a
// root navigator holding the screen, so the screens can replace themselves and push pages.
// Registered when the application object is created, after every static initializer.
#include "features/remote/startup_targets.h"
#include "screens/auth/complete_profile_screen.h"
#include "screens/auth/login_screen.h"
#include "screens/home/home_screen.h"
#include "widgets/general/navigator.h"

#include <QCoreApplication>

namespace {

template <typename Screen> QWidget *rootNavigatorWith() {
    auto *navigator = new Navigator;
    navigator->setObjectName(QStringLiteral("root-navigator"));
    navigator->push(new Screen);
    return navigator;
}

void registerStartupTargets() {
    StartupTargets::signIn = rootNavigatorWith<LoginScreen>;
    StartupTargets::completeProfile = rootNavigatorWith<CompleteProfileScreen>;
    StartupTargets::home = rootNavigatorWith<HomeScreen>;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerStartupTargets)
