/*
 * Starts a refresh from wheel, drag or F5 input and shows a spinner while the refresh coroutine
 * runs. One event filter watches three objects: the viewport for wheel and mouse, the scroll area
 * for resize and show, and its window for F5. These paths meet in trigger(), which refuses to
 * start while _refreshing is set, and _run() holds that flag across the await. A shared registry
 * of instances decides which body answers F5 when a window shows several.
 */
#include "widgets/general/pull_to_refresh.h"

#include "utils/diagnostics.h"
#include "widgets/general/overlay_host.h"
#include "widgets/general/progress_spinner.h"
#include "widgets/general/screen_guard.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace kelvora {

namespace {

// Every pull-to-refresh alive, so that F5 picks one body when several are on screen.
QList<QPointer<PullToRefresh>> &registry() {
    // The entries are QPointers that turn null when an instance is destroyed, so a reader must
    // check each one. New instances go at the end, which makes the last usable entry the newest.
    static QList<QPointer<PullToRefresh>> instances;
    return instances;
}

} // namespace

PullToRefresh *PullToRefresh::attach(QAbstractScrollArea *area, Refresh refresh) {
    return new PullToRefresh(area, std::move(refresh));
}

PullToRefresh::PullToRefresh(QAbstractScrollArea *area, Refresh refresh)
    : QObject(area), _area(area), _window(area->window()), _refresh(std::move(refresh)),
      _spinner(new ProgressSpinner(area)) {
    setObjectName(QStringLiteral("pull-to-refresh"));
    _spinner->setObjectName(QStringLiteral("refresh-spinner"));
    _spinner->setDiameter(spinnerDiameter);
    _spinner->hide();
    // Wheel and mouse events arrive at the viewport, while resize and show are watched on the area
    // itself, so both need the filter.
    area->viewport()->installEventFilter(this);
    area->installEventFilter(this);
    if (_window)
        _window->installEventFilter(this);
    registry().removeAll(nullptr);
    registry().append(this);
}

bool PullToRefresh::trigger() {
    if (_refreshing || !_refresh)
        return false;
    // The QCoro task starts at once and runs up to its first suspension, so _refreshing is already
    // set when this call returns. Dropping the returned task does not stop it.
    _run();
    return true;
}

QCoro::Task<> PullToRefresh::_run() {
    const ScreenGuard self(this);
    _refreshing = true;
    _placeSpinner();
    _spinner->show();
    // The spinner is a child of the area and so a sibling of the viewport, which would otherwise
    // cover it.
    _spinner->raise();
    Q_EMIT refreshStarted();
    // A copy in this frame: a coroutine lambda's captures live in the callable, which must
    // outlive the await even if this object goes away meanwhile.
    const Refresh refresh = _refresh;
    try {
        co_await refresh();
    } catch (const std::exception &error) {
        // A failed refresh is only logged, so the lines below still clear the flag and hide the
        // spinner.
        qCDebug(lcApp) << "Refresh failed:" << error.what();
    }
    // The await may outlast this object or its page, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    _refreshing = false;
    _spinner->hide();
    Q_EMIT refreshFinished();
}

bool PullToRefresh::_atTop() const {
    const QScrollBar *bar = _area->verticalScrollBar();
    // A body too short to scroll has its value at the minimum, so it counts as being at the top.
    return bar->value() <= bar->minimum();
}

bool PullToRefresh::_handlesKeysNow() const {
    if (!_area->isVisible() || OverlayHost::hasOpenOverlay(_area))
        return false;
    // Several bodies on screen: the one holding the focus, else the newest one.
    QWidget *focus = QApplication::focusWidget();
    PullToRefresh *chosen = nullptr;
    for (const auto &candidate : std::as_const(registry())) {
        if (!candidate || !candidate->_area->isVisible() || candidate->_window != _window)
            continue;
        // Focus inside a visible body of this window settles the choice at once. Otherwise the
        // loop runs on and the last candidate wins.
        if (focus && candidate->_area->isAncestorOf(focus))
            return candidate == this;
        chosen = candidate;
    }
    return chosen == this;
}

void PullToRefresh::_placeSpinner() {
    // In an area 400 wide, x is (400 - 28) / 2 = 186.
    const int x = (_area->width() - spinnerDiameter) / 2;
    _spinner->setGeometry(x, spinnerTopMargin, spinnerDiameter, spinnerDiameter);
}

bool PullToRefresh::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _window) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_F5 && key->modifiers() == Qt::NoModifier &&
                _handlesKeysNow()) {
                trigger();
                return true;
            }
        }
        return false;
    }
    if (watched == _area) {
        if (event->type() == QEvent::Resize && _refreshing)
            _placeSpinner();
        // Lists are built before they are placed in the window: F5 is watched on the window
        // the list is shown in, not on the parentless page it was built in.
        if (event->type() == QEvent::Show && _area->window() != _window) {
            if (_window)
                _window->removeEventFilter(this);
            // The old window must lose the filter first, or F5 pressed there would still reach
            // this body.
            _window = _area->window();
            _window->installEventFilter(this);
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::Wheel: {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const int dy = wheel->angleDelta().y();
        // Scrolling down, a purely horizontal wheel event, or a body not yet at its top starts the
        // count again.
        if (dy <= 0 || !_atTop()) {
            _wheelTravel = 0;
            break;
        }
        if (!_lastWheel.isValid() || _lastWheel.elapsed() > wheelMemoryMs)
            _wheelTravel = 0;
        _lastWheel.start();
        // Two notches of 120 within the time limit add up to 240 and trigger; with 700 ms between
        // them the first is dropped and the count stays at 120.
        _wheelTravel += dy;
        if (_wheelTravel >= wheelThreshold) {
            _wheelTravel = 0;
            trigger();
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        _pulling = mouse->button() == Qt::LeftButton && _atTop();
        // One press can fire one refresh at most. A press at y 10 fires when the pointer reaches y
        // 90, and further moves do nothing until the next press.
        _pullFired = false;
        _pullStartY = mouse->position().y();
        break;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (_pulling && !_pullFired && (mouse->buttons() & Qt::LeftButton) &&
            mouse->position().y() - _pullStartY >= dragThreshold) {
            _pullFired = true;
            trigger();
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        _pulling = false;
        break;
    default:
        break;
    }
    // Wheel and mouse events are observed and passed on, so scrolling and clicking in the body
    // keep working.
    return false;
}

} // namespace kelvora
