/*
 * Gives widget tests the program's look and screens: apply() sets up application, fonts and light
 * theme in turn, and needs an existing QApplication.
 */
#include "program_look.h"

#include "app_entry.h"
#include "configs/theme.h"
#include "configs/theme_configs.h"
#include "screens/register_screens.h"
#include "widgets/general/app_fonts.h"
#include "widgets/general/app_style.h"

using namespace kelvora;

namespace ProgramLook {

void apply() {
    AppEntry::configureApplication();
    // Fonts are registered before the application font is chosen, so that the family can be found
    // when widgets ask for it.
    AppFonts::registerStartupFonts();
    QApplication::setFont(AppFonts::vazir(AppEntry::applicationFontPixelSize));
    setTheme(false);
}

void setTheme(bool dark) {
    const Theme theme = dark ? ThemeConfigs::getDarkThemeData() : ThemeConfigs::getLightThemeData();
    CurrentTheme::instance().set(theme);
    AppStyle::apply(theme);
}

bool registerProgramScreens() {
    registerScreens();
    const QStringList missing = unregisteredScreens();
    if (missing.isEmpty())
        return true;
    qCritical("No screen registered for: %s", qPrintable(missing.join(QStringLiteral(", "))));
    return false;
}

} // namespace ProgramLook
