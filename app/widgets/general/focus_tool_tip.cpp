/*
 * Holds one pending tooltip for the whole program and shows it from a delayed timer. Requests and
 * hide() both raise a generation number, which outdates timers already running.
 */
#include "widgets/general/focus_tool_tip.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

namespace kelvora {

namespace {

struct Pending {
    QPointer<QWidget> owner;
    QString text;
    QRect area;
    int generation = 0;
};

Pending &pending() {
    static Pending state;
    return state;
}

} // namespace

void FocusToolTip::showSoon(QWidget *owner, const QString &text, const QRect &area) {
    Pending &state = pending();
    // If a second request comes within the delay, the first timer holds 1, finds 2 and does
    // nothing.
    const int generation = ++state.generation;
    state.owner = owner;
    state.text = text;
    state.area = area.isEmpty() && owner ? owner->rect() : area;
    // The tooltip of the place the focus left goes at once.
    QToolTip::hideText();
    // Left only after the count has moved, so an empty text still cancels the earlier request.
    if (!owner || text.isEmpty())
        return;
    QTimer::singleShot(delayMs, owner, [generation] {
        const Pending &now = pending();
        if (now.generation != generation || !now.owner || !now.owner->isVisible())
            return;
        QWidget *focus = QApplication::focusWidget();
        // Focus on a child of the owner counts as still there.
        if (focus != now.owner && !now.owner->isAncestorOf(focus))
            return;
        QToolTip::showText(now.owner->mapToGlobal(now.area.bottomLeft()), now.text, now.owner,
                           now.area);
    });
}

void FocusToolTip::hide() {
    ++pending().generation;
    QToolTip::hideText();
}

} // namespace kelvora
