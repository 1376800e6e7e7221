#pragma once

#include "kelvora_export.h"

#include "features/remote/startup_outcome.h"
#include "features/remote/version_check_service.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace kelvora {

// The first screen of the program: a spinner while the start-up sequence runs, then exactly
// one of the configuration-error, maintenance, update-required, sign-in, profile-completion
// or shell screens (the last three with the start announcement over them when there is one).
class KELVORA_APP_EXPORT StartupGate : public QWidget {
    Q_OBJECT
public:
    explicit StartupGate(QWidget *parent = nullptr);
    // With a given installed-version source (tests).
    explicit StartupGate(VersionCheckService versionCheck, QWidget *parent = nullptr);

    // The screen shown now.
    QWidget *currentScreen() const { return _current; }
    bool isRunning() const { return _running; }

Q_SIGNALS:
    // The sequence ended and its screen is shown.
    void outcomeShown();

private:
    void _start();
    QCoro::Task<> _run(int generation);
    QCoro::Task<StartupOutcome> _buildStartupOutcome();
    void _showOutcome(const std::optional<StartupOutcome> &outcome);
    void _setScreen(QWidget *screen);

    VersionCheckService _versionCheck;
    // The running sequence; replaced only by a retry.
    std::optional<QCoro::Task<>> _startupFuture;
    int _generation = 0;
    bool _running = false;
    QPointer<QWidget> _current;
};

} // namespace kelvora
