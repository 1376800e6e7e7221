#include "first_frame_report.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

double millisecondsSince(const QElapsedTimer &timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

FirstFrameReport::FirstFrameReport(QWidget *window, const QElapsedTimer &sinceStart)
    : _window(window), _sinceStart(sinceStart) {
    // Any widget of the window may paint first: children covering the whole window spare the
    // window itself its paint event.
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstFrameReport::requested() {
    return qEnvironmentVariableIntValue("KELVORA_EXIT_AFTER_FIRST_FRAME") == 1;
}

void FirstFrameReport::markApplicationCreated() {
    _applicationCreated = millisecondsSince(_sinceStart);
}

void FirstFrameReport::markEntryDone() {
    _entryDone = millisecondsSince(_sinceStart);
}

bool FirstFrameReport::eventFilter(QObject *watched, QEvent *event) {
    if (!_painted && event->type() == QEvent::Paint && watched->isWidgetType() && _window &&
        static_cast<QWidget *>(watched)->window() == _window) {
        _painted = true;
        // Painting and flushing to the screen finish in this pass; report right after it.
        QTimer::singleShot(0, this, &FirstFrameReport::_report);
    }
    return false;
}

void FirstFrameReport::_report() {
    const double firstFrame = millisecondsSince(_sinceStart);
    QCoreApplication::instance()->removeEventFilter(this);
    if (!_window)
        return;
    const QRect frame = _window->frameGeometry();
    const QRect client = _window->geometry();
    std::fprintf(stderr,
                 "window title=%s frame-x=%d frame-y=%d x=%d y=%d width=%d height=%d scale=%.2f\n",
                 qUtf8Printable(_window->windowTitle()), frame.x(), frame.y(), client.x(),
                 client.y(), client.width(), client.height(), _window->devicePixelRatioF());
    std::fprintf(stderr, "startup-phases application=%.2f entry=%.2f first-frame=%.2f\n",
                 _applicationCreated, _entryDone, firstFrame);
    std::fprintf(stderr, "first-frame %lld\n", static_cast<long long>(firstFrame));
#ifdef Q_OS_UNIX
    // The peak resident size up to this frame: what follows it (closing, freeing) is not part
    // of starting.
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        std::fprintf(stderr, "first-frame-peak-kb %ld\n", usage.ru_maxrss);
#endif
    std::fflush(stderr);
    // Closing the last window ends the loop as a user's close would.
    _window->close();
}
