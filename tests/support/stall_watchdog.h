#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

// Measures how long the event loop of the thread it lives on stops turning. A short precise
// timer ticks on that loop; whenever a tick comes later than its interval, the lateness is a
// stall. Stalls are kept per step, named by the test, so a slow screen can be found.
class StallWatchdog : public QObject {
    Q_OBJECT
public:
    struct Step {
        QString name;
        double longestMs = 0;   // longest stall seen during the step
        double longestAtMs = 0; // when it ended, in ms since the step began
        int ticks = 0;          // ticks seen, so a step that never let the loop turn shows
    };

    explicit StallWatchdog(std::chrono::milliseconds interval = std::chrono::milliseconds(5),
                           QObject *parent = nullptr);

    // Starts watching under the step `name`; a later call closes the previous step.
    void beginStep(const QString &name);
    // Stops watching; the steps stay readable.
    void stop();
    // Leaves out the time until resume() (a test's own slow work, such as saving screenshots).
    void pause();
    void resume();

    QList<Step> steps() const { return _steps; }
    // The steps so far, forgotten here (the next step starts a fresh list).
    QList<Step> takeSteps();
    // The step with the longest stall (an empty step when none ran).
    Step worst() const;

private:
    void _tick();
    void _closeStep();
    void _recordSinceTick();

    QTimer _timer;
    QElapsedTimer _sinceTick;
    QElapsedTimer _sinceStep;
    double _intervalMs;
    QList<Step> _steps;
};
