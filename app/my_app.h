#pragma once

#include "kelvora_export.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace kelvora {

enum class ThemeMode;

// The root component: fills the window, applies the light or dark theme the user chose (or the
// system's), cross-fades every visible window over 200 ms when it changes, and shows the home
// page. Open screens and dialogs are never rebuilt by a theme change, so they keep their state.
class KELVORA_APP_EXPORT MyApp : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
public:
    explicit MyApp(QWidget *parent = nullptr);
    ~MyApp() override;

    // The application's display title.
    QString title() const;

    // Replaces the home page (the widget becomes MyApp's); null shows an empty page.
    void setHome(QWidget *home);
    QWidget *home() const { return _home; }

    // Whether the dark theme is in force.
    bool isDarkApplied() const { return _appliedDark.value_or(false); }

    static constexpr int fadeMilliseconds = 200;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _applyTheme(bool animate);
    bool _fadeWindows();
    void _startFades();

    QPointer<QWidget> _home;
    QList<QPointer<QWidget>> _waitingFades; // snapshots held still until the restyle ends
    int _themeGeneration = 0;
    std::optional<bool> _appliedDark;
};

} // namespace kelvora
