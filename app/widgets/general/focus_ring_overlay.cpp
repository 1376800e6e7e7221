/*
 * One event filter on the application follows the keyboard focus and moves a ring widget, kept per
 * window, around the focused control. A focus-in drops the old target, then records the new one
 * with its parents; a move, resize, show or hide of one of these places the ring again, and a
 * focus-out hides it. The filter only observes: events go on to their receivers.
 */
#include "widgets/general/focus_ring_overlay.h"

#include "widgets/general/focus_ring.h"
#include "widgets/general/focus_tool_tip.h"
#include "widgets/general/item_view_focus.h"
#include "widgets/general/overlay_host.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace kelvora {

namespace {

constexpr const char *ownRingProperty = "kelvoraOwnFocusRing";
constexpr const char *ringName = "focus-ring";

class Ring : public QWidget {
public:
    explicit Ring(QWidget *window) {
        setObjectName(QLatin1String(ringName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        // Set before setParent, so the property is already there when the window is told of its
        // new child.
        setProperty(OverlayHost::alwaysOnTopProperty, true);
        setParent(window);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        FocusRing::paint(painter, QRectF(rect()), FocusRingOverlay::radius);
    }
};

bool marksItsOwnFocus(const QWidget *widget) {
    if (widget->property(ownRingProperty).toBool())
        return true;
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget) ||
        qobject_cast<const QPlainTextEdit *>(widget) ||
        qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QComboBox *>(widget))
        return true; // the style sheet's focused border
    // A view without that helper attached falls through to the layer's ring around the whole view.
    if (auto *view = qobject_cast<const QAbstractItemView *>(widget))
        return ItemViewFocus::isAttached(view); // the current item's ring
    return false;
}

// Follows the focus: shows the ring around a control focused from the keyboard, keeps it
// there while the control or one of its parents moves, and hides it when the focus goes.
class Follower : public QObject {
public:
    static Follower &instance() {
        static Follower follower;
        return follower;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::FocusIn:
            // The application filter also sees events of objects that are not widgets, so the type
            // is checked before the cast.
            if (watched->isWidgetType())
                _focused(static_cast<QWidget *>(watched),
                         static_cast<QFocusEvent *>(event)->reason());
            break;
        case QEvent::FocusOut:
            if (watched == _target)
                _clear();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            // The ring itself is not in the list, so the geometry and show events caused by _place
            // do not lead back into it.
            if (_target && _watched.contains(watched))
                _place();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void _focused(QWidget *widget, Qt::FocusReason reason) {
        // Done before the reason is looked at, so a focus given by a click also removes the ring
        // left by the keyboard.
        _clear();
        const bool keyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                              reason == Qt::ShortcutFocusReason;
        if (!keyboard || widget->isWindow())
            return;
        // What a tooltip says on hover it says on reaching the control from the keyboard.
        if (!widget->toolTip().isEmpty())
            FocusToolTip::showSoon(widget, widget->toolTip());
        // Tested after the tooltip is requested: a control that marks its own focus still gets its
        // tooltip, just no ring.
        if (marksItsOwnFocus(widget))
            return;
        _target = widget;
        // The chain stops below the window: the ring is placed in window coordinates, so moving
        // the window itself changes nothing.
        for (QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget())
            _watched.append(w);
        _place();
    }

    void _clear() {
        if (_ring)
            _ring->hide();
        _target = nullptr;
        _watched.clear();
    }

    void _place() {
        QWidget *window = _target ? _target->window() : nullptr;
        if (!window)
            return;
        // When the focus enters another window, the ring already there is looked up by name and
        // reused; one is created only if none is found.
        if (!_ring || _ring->parentWidget() != window) {
            _ring = window->findChild<Ring *>(QLatin1String(ringName), Qt::FindDirectChildrenOnly);
            if (!_ring)
                _ring = new Ring(window);
        }
        // The visible region is clipped by the parents, so a control partly scrolled out gets a
        // ring around the part still showing, and one scrolled out entirely gets none.
        const QRect visible = _target->visibleRegion().boundingRect();
        if (!_target->isVisible() || visible.isEmpty()) {
            _ring->hide();
            return;
        }
        const int o = FocusRingOverlay::outset;
        // A visible part of 100 x 40 at (20, 10) in the window gives a ring of 106 x 46 at (17,
        // 7).
        _ring->setGeometry(QRect(_target->mapTo(window, visible.topLeft()), visible.size())
                               .adjusted(-o, -o, o, o));
        _ring->show();
        // Repeated at each placing, since siblings added or raised later would otherwise cover the
        // ring.
        _ring->raise();
        _ring->update();
    }

    // Guarded pointers, because controls and windows may be deleted while followed: a lost target
    // makes _place return early, and a lost ring is looked up or created anew.
    QPointer<QWidget> _target;
    QList<QPointer<QObject>> _watched;
    QPointer<Ring> _ring;
};

} // namespace

void FocusRingOverlay::install() {
    // The static initialiser runs once, so later calls add no second filter. The application
    // object must exist by the first call.
    static const bool installed = [] {
        qApp->installEventFilter(&Follower::instance());
        return true;
    }();
    Q_UNUSED(installed);
}

void FocusRingOverlay::setOwnRing(QWidget *widget) {
    widget->setProperty(ownRingProperty, true);
}

bool FocusRingOverlay::hasOwnRing(const QWidget *widget) {
    return widget && marksItsOwnFocus(widget);
}

QWidget *FocusRingOverlay::ringOf(const QWidget *window) {
    return window ? window->findChild<Ring *>(QLatin1String(ringName), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

} // namespace kelvora
