#include "shell_paint_report.h"

#include "screens/home/home_screen.h"
#include "widgets/general/navigator.h" // completes the shell header's nested navigator

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

using namespace kelvora;

ShellPaintReport::ShellPaintReport(QWidget *window, const QElapsedTimer &sinceStart)
    : _window(window), _sinceStart(sinceStart) {
    // The shell's children cover it, so the first paint may be any widget inside it.
    QCoreApplication::instance()->installEventFilter(this);
}

bool ShellPaintReport::requested() {
    return qEnvironmentVariableIntValue("KELVORA_EXIT_AFTER_SHELL_PAINT") == 1;
}

bool ShellPaintReport::eventFilter(QObject *watched, QEvent *event) {
    if (_painted || event->type() != QEvent::Paint || !watched->isWidgetType() || !_window)
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (widget->window() != _window)
        return false;
    for (QObject *object = widget; object; object = object->parent()) {
        if (qobject_cast<HomeScreen *>(object)) {
            _painted = true;
            // Painting and flushing finish in this pass; report right after it.
            QTimer::singleShot(0, this, &ShellPaintReport::_report);
            break;
        }
    }
    return false;
}

void ShellPaintReport::_report() {
    const double painted = static_cast<double>(_sinceStart.nsecsElapsed()) / 1e6;
    QCoreApplication::instance()->removeEventFilter(this);
    std::fprintf(stderr, "shell-painted %.2f\n", painted);
    std::fflush(stderr);
    if (_window)
        _window->close();
}
