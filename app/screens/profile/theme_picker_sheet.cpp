/*
 * Feeds the generic choice sheet with one row per theme mode and finds a row again by the name
 * built from its mode.
 */
#include "screens/profile/theme_picker_sheet.h"

#include "screens/profile/profile_tab.h"
#include "services/app_theme_service.h"

namespace kelvora {

namespace {

// In the order of ThemeMode, so a row's index is its mode.
const ThemeMode modes[] = {ThemeMode::system, ThemeMode::light, ThemeMode::dark};

// Both the list of choices and row() build the name here, so a lookup matches the row created for
// that mode.
QString rowName(ThemeMode mode) {
    return QStringLiteral("theme-mode-") + AppThemeService::storedText(mode);
}

QList<ChoicePickerSheet::Choice> modeChoices() {
    QList<ChoicePickerSheet::Choice> choices;
    for (ThemeMode mode : modes)
        choices.append({rowName(mode), ProfileTab::themeModeName(mode),
                        ProfileTab::themeModeDescription(mode), ProfileTab::themeModeIcon(mode)});
    return choices;
}

} // namespace

// The enum value serves directly as the index of the selected row, which holds only while modes
// keeps the enum's order.
ThemePickerSheet::ThemePickerSheet(ThemeMode current, QWidget *parent)
    : ChoicePickerSheet(modeChoices(), int(current), parent) {
    setObjectName(QStringLiteral("theme-picker-sheet"));
}

QAbstractButton *ThemePickerSheet::row(ThemeMode mode) const {
    return ChoicePickerSheet::row(rowName(mode));
}

} // namespace kelvora
