#pragma once

#include <QCoroTask>
#include <QObject>

// The user's theme choice. The order is part of the interface (the profile tab lists them so).
enum class ThemeMode { system, light, dark };

// The process-wide theme choice: restored from the preference store before the first frame and
// changed from the profile tab. Listeners are told every time the value changes.
class AppThemeService : public QObject {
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

Q_SIGNALS:
    void themeModeChanged(ThemeMode mode);

private:
    AppThemeService() = default;
    void _set(ThemeMode mode);

    ThemeMode _themeMode = ThemeMode::system;
};
