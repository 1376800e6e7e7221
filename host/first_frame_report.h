#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QWidget;

// With KELVORA_EXIT_AFTER_FIRST_FRAME=1 the host reports when the window has painted its first
// content and then closes it, so start-up can be measured and checked from outside. Lines on
// stderr: "window ..." (title, the outer frame's origin, the client area in logical pixels, the
// monitor's scale), "startup-phases ...",
// "first-frame <ms>" (ms since main began) and, where the system tells, "first-frame-peak-kb <KiB>"
// (the peak resident size up to that frame).
class FirstFrameReport : public QObject {
    Q_OBJECT

public:
    FirstFrameReport(QWidget *window, const QElapsedTimer &sinceStart);

    // Start-up milestones included in the report.
    void markApplicationCreated();
    void markEntryDone();

    static bool requested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _report();

    QPointer<QWidget> _window;
    const QElapsedTimer &_sinceStart;
    double _applicationCreated = -1;
    double _entryDone = -1;
    bool _painted = false;
};
