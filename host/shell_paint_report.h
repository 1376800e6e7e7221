#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QWidget;

// With KELVORA_EXIT_AFTER_SHELL_PAINT=1 the host reports when the signed-in shell has painted
// for the first time and then closes the window, so start-up with a stored session can be
// measured from outside. Line on stderr: "shell-painted <ms>" (ms since main began).
class ShellPaintReport : public QObject {
    Q_OBJECT

public:
    ShellPaintReport(QWidget *window, const QElapsedTimer &sinceStart);

    static bool requested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _report();

    QPointer<QWidget> _window;
    const QElapsedTimer &_sinceStart;
    bool _painted = false;
};
