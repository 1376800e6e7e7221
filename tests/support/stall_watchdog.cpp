#include "support/stall_watchdog.h"

#include <utility>

StallWatchdog::StallWatchdog(std::chrono::milliseconds interval, QObject *parent)
    : QObject(parent), _intervalMs(static_cast<double>(interval.count())) {
    _timer.setTimerType(Qt::PreciseTimer);
    _timer.setInterval(interval);
    connect(&_timer, &QTimer::timeout, this, &StallWatchdog::_tick);
}

void StallWatchdog::beginStep(const QString &name) {
    _closeStep();
    _steps.append(Step{name, 0, 0, 0});
    _sinceStep.start();
    _sinceTick.start();
    _timer.start();
}

void StallWatchdog::stop() {
    _closeStep();
    _timer.stop();
}

void StallWatchdog::pause() {
    _closeStep();
    _timer.stop();
}

void StallWatchdog::resume() {
    if (_steps.isEmpty())
        return;
    // The paused time is not a stall: count from now.
    _sinceTick.start();
    _timer.start();
}

QList<StallWatchdog::Step> StallWatchdog::takeSteps() {
    stop();
    return std::exchange(_steps, {});
}

StallWatchdog::Step StallWatchdog::worst() const {
    Step worst;
    for (const Step &step : _steps)
        if (worst.name.isEmpty() || step.longestMs > worst.longestMs)
            worst = step;
    return worst;
}

void StallWatchdog::_tick() {
    if (_steps.isEmpty())
        return;
    ++_steps.last().ticks;
    _recordSinceTick();
}

void StallWatchdog::_closeStep() {
    // A step may end while the loop is still held: that wait counts too, or a step that
    // blocks from its last tick to its end would look clean.
    if (_timer.isActive() && !_steps.isEmpty())
        _recordSinceTick();
}

void StallWatchdog::_recordSinceTick() {
    const double elapsed = static_cast<double>(_sinceTick.nsecsElapsed()) / 1e6;
    _sinceTick.start();
    Step &step = _steps.last();
    const double late = elapsed - _intervalMs;
    if (late > step.longestMs) {
        step.longestMs = late;
        step.longestAtMs = static_cast<double>(_sinceStep.nsecsElapsed()) / 1e6;
    }
}
