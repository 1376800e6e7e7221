#include "widgets/general/first_frame.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace kelvora {

namespace {

// Watches the whole application until the first paint event, then removes itself.
class PaintWatch : public QObject {
public:
    static PaintWatch &instance() {
        static auto *watch = new PaintWatch;
        return *watch;
    }

    bool painted = false;

    void watch() {
        if (_watching || painted)
            return;
        _watching = true;
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            painted = true;
            _watching = false;
            qApp->removeEventFilter(this);
            // Every waiter runs once the frame this paint belongs to has been flushed, and one
            // turn later still, so whatever else the paint pass queued goes first.
            for (const Waiter &waiter : std::exchange(_waiters, {})) {
                if (!waiter.context)
                    continue;
                QTimer::singleShot(0, waiter.context, [context = waiter.context, run = waiter.run] {
                    if (context)
                        QTimer::singleShot(0, context, run);
                });
            }
        }
        return false;
    }

public:
    struct Waiter {
        QPointer<QObject> context;
        std::function<void()> run;
    };
    void add(Waiter waiter) { _waiters.push_back(std::move(waiter)); }

private:
    bool _watching = false;
    std::vector<Waiter> _waiters;
};

bool anyWindowShown() {
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [](const QWidget *window) { return window->isVisible(); });
}

} // namespace

namespace FirstFrame {

void afterFirstPaint(QObject *context, std::function<void()> work, int fallbackMs) {
    PaintWatch &watch = PaintWatch::instance();
    // Whichever comes first (the frame, no window to wait for, the fallback) runs the work.
    auto done = std::make_shared<bool>(false);
    QPointer<QObject> guard(context);
    auto once = [done, guard, work = std::move(work)] {
        if (*done || !guard)
            return;
        *done = true;
        work();
    };
    if (watch.painted) {
        QTimer::singleShot(0, context, once);
        return;
    }
    watch.watch();
    watch.add({guard, once});
    QTimer::singleShot(0, context, [once] {
        if (!anyWindowShown())
            once();
    });
    QTimer::singleShot(fallbackMs, context, once);
}

bool painted() {
    return PaintWatch::instance().painted;
}

} // namespace FirstFrame

} // namespace kelvora
