#include "services/app_theme_service.h"

#include "services/StorageServices/preference_store.h"

namespace {
const QString themeModeKey = QStringLiteral("theme_mode");
} // namespace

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
