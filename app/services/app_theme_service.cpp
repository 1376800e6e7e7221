#include "services/app_theme_service.h"

#include "configs/windows_app_mode.h"
#include "services/StorageServices/preference_store.h"

#include <QGuiApplication>
#include <QPalette>

namespace kelvora {

namespace {
const QString themeModeKey = QStringLiteral("theme_mode");
} // namespace

AppThemeService::AppThemeService() : _appModeSource(&WindowsAppMode::readDark) {}

AppThemeService &AppThemeService::instance() {
    static AppThemeService service;
    return service;
}

QString AppThemeService::storedText(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("system");
}

ThemeMode AppThemeService::fromStoredText(const QString &text) {
    if (text == QLatin1String("light"))
        return ThemeMode::light;
    if (text == QLatin1String("dark"))
        return ThemeMode::dark;
    return ThemeMode::system;
}

QCoro::Task<> AppThemeService::load() {
    _set(fromStoredText(PreferenceStore::instance().getString(themeModeKey).value_or(QString())));
    co_return;
}

QCoro::Task<> AppThemeService::setThemeMode(ThemeMode mode) {
    PreferenceStore::instance().setString(themeModeKey, storedText(mode));
    _set(mode);
    co_return;
}

void AppThemeService::_set(ThemeMode mode) {
    if (mode == _themeMode)
        return;
    _themeMode = mode;
    Q_EMIT themeModeChanged(mode);
}

void AppThemeService::setAppModeSource(std::function<std::optional<bool>()> source) {
    _appModeSource = source ? std::move(source) : &WindowsAppMode::readDark;
}

void AppThemeService::refreshSystemAppearance() {
    // The palette is read only when the app mode does not decide: reading it resets the
    // application palette for a moment.
    const std::optional<bool> appMode = _appModeSource();
    const bool dark = appMode ? *appMode : _paletteIsDark();
    if (dark == _systemDark)
        return;
    _systemDark = dark;
    Q_EMIT systemPrefersDarkChanged(dark);
}

bool AppThemeService::_paletteIsDark() {
    if (!qGuiApp)
        return false;
    // Qt 6.4 reports no colour scheme of its own (QStyleHints has none before 6.5): the
    // platform palette's window lightness tells. Once the theme's palette is installed it
    // hides the platform's, so the application palette is briefly reset to the platform one
    // (an empty palette resolves to it) and put back.
    if (!QCoreApplication::testAttribute(Qt::AA_SetPalette))
        return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    const QPalette ours = QGuiApplication::palette();
    QPalette none;
    none.setResolveMask(0);
    QGuiApplication::setPalette(none);
    const bool dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    QGuiApplication::setPalette(ours);
    return dark;
}

} // namespace kelvora
