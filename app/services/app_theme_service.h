#pragma once

#include "kelvora_export.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

namespace kelvora {

// The user's theme choice. The order is part of the interface (the profile tab lists them so).
enum class ThemeMode { system, light, dark };

// The process-wide theme choice: restored from the preference store before the first frame and
// changed from the profile tab. Listeners are told every time the value changes.
class KELVORA_CORE_EXPORT AppThemeService : public QObject {
    Q_OBJECT
public:
    static AppThemeService &instance();

    ThemeMode themeMode() const { return _themeMode; }

    // Reads "theme_mode": exactly "light" or "dark" select those modes, anything else (or no
    // entry) the system mode. The store is synchronous, so the task is complete on return.
    QCoro::Task<> load();

    // Stores the mode first, then sets it, so listeners only ever see a stored value.
    QCoro::Task<> setThemeMode(ThemeMode mode);

    static QString storedText(ThemeMode mode);
    static ThemeMode fromStoredText(const QString &text);

    // Whether the operating system asks for a dark appearance, as last read (the "system"
    // mode follows it).
    bool systemPrefersDark() const { return _systemDark; }

    // Reads the system's appearance again and tells listeners when it changed: the user's
    // Windows app mode ("AppsUseLightTheme", which Qt 6.4's Windows palette does not follow)
    // when it can be read, else the platform palette, whose window colour is dark under a dark
    // desktop theme. The window calls it on the platform's theme changes, the Windows host on
    // the app-mode change message.
    void refreshSystemAppearance();

    // Where the app mode comes from: the registry on Windows, nothing elsewhere. Tests put in
    // their own; an empty function restores the registry.
    void setAppModeSource(std::function<std::optional<bool>()> source);

Q_SIGNALS:
    void themeModeChanged(ThemeMode mode);
    void systemPrefersDarkChanged(bool dark);

private:
    AppThemeService();
    void _set(ThemeMode mode);
    static bool _paletteIsDark();

    ThemeMode _themeMode = ThemeMode::system;
    bool _systemDark = false;
    std::function<std::optional<bool>()> _appModeSource;
};

} // namespace kelvora
