/*
 * Turns a walk over the painted cards' buttons into ordinary widget focus. The list view owns the
 * rows and their layouts, and this code asks it for them on each move and keeps just a row index
 * and a target. Tab and Shift+Tab go through `_step`, which finds the neighbouring button, and
 * `_moveTo`, which scrolls to it, places this widget and renames it. The view calls `reset` when
 * its rows change and `follow` after a scroll or relayout, so the stored position is checked
 * against the current layouts before it is used again.
 */
#include "screens/projects/widgets/timeline_focus_cursor.h"

#include "screens/projects/widgets/timeline_list_view.h"
#include "widgets/general/focus_ring.h"
#include "widgets/general/focus_ring_overlay.h"
#include "widgets/general/focus_tool_tip.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace kelvora {

namespace {

constexpr qreal ringRadius = 10;

} // namespace

TimelineFocusCursor::TimelineFocusCursor(TimelineListView *view, QWidget *parent)
    : QAbstractButton(parent), _view(view) {
    setObjectName(QStringLiteral("timeline-focus-cursor"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::TabFocus);
    FocusRingOverlay::setOwnRing(this);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_row >= 0 && _target != Target::none)
            _view->activate(_row, _target);
    });
    hide();
}

QList<TimelineFocusCursor::Target>
TimelineFocusCursor::targetsOf(const TimelineCardLayout &layout) {
    QList<Target> targets;
    for (Target target : {Target::copy, Target::edit, Target::fullText, Target::answer})
        if (layout.hasTarget(target))
            targets.append(target);
    // Reading order: line by line from the top, and along a line from the start side.
    const bool rtl = layout.options().direction == Qt::RightToLeft;
    // Targets whose vertical ranges don't overlap are ordered top to bottom, and ranges that just
    // touch count as separate lines. On a shared line the start side decides: with right edges at
    // 300 and 100, the one at 300 comes first in a right-to-left layout.
    std::stable_sort(targets.begin(), targets.end(), [&layout, rtl](Target a, Target b) {
        const QRectF ra = layout.targetRect(a);
        const QRectF rb = layout.targetRect(b);
        if (ra.bottom() <= rb.top())
            return true;
        if (rb.bottom() <= ra.top())
            return false;
        return rtl ? ra.right() > rb.right() : ra.left() < rb.left();
    });
    return targets;
}

QString TimelineFocusCursor::targetName(const TimelineCardLayout &layout, Target target) {
    switch (target) {
    case Target::copy:
        return QStringLiteral("رونوشت متن «%1»").arg(layout.headerTitle());
    case Target::edit:
        return QStringLiteral("ویرایش یادداشت");
    case Target::fullText:
        return QStringLiteral("نمایش متن کامل «%1»").arg(layout.headerTitle());
    case Target::answer:
        return layout.answerLabel();
    case Target::none:
        break;
    }
    return {};
}

bool TimelineFocusCursor::_first(int &row, Target &target) const {
    row = -1;
    target = Target::none;
    return _step(true, row, target);
}

bool TimelineFocusCursor::_last(int &row, Target &target) const {
    // One past the last row, so the first backward step lands on the last row and enters it from
    // its end.
    row = int(_view->rows().size());
    target = Target::none;
    return _step(false, row, target);
}

// Searches from the given position, skipping rows without targets, and writes `row` and `target`
// only on success. Target::none means outside the row's buttons: with three targets, `at` starts
// at -1 and becomes 0 going forward, or starts at 3 and becomes 2 going back. Row -1 is a valid
// start for a forward search, as the range test skips it and `r` then moves to 0.
bool TimelineFocusCursor::_step(bool next, int &row, Target &target) const {
    const int count = int(_view->rows().size());
    int r = row;
    Target t = target;
    while (true) {
        if (r >= 0 && r < count) {
            const QList<Target> targets = targetsOf(_view->rowLayout(r));
            qsizetype at = t == Target::none ? (next ? -1 : targets.size()) : targets.indexOf(t);
            at += next ? 1 : -1;
            if (at >= 0 && at < targets.size()) {
                row = r;
                target = targets.at(at);
                return true;
            }
        }
        r += next ? 1 : -1;
        t = Target::none;
        if (r < 0 || r >= count)
            return false;
    }
}

void TimelineFocusCursor::reset() {
    int row = -1;
    Target target = Target::none;
    if (!_first(row, target)) {
        _row = -1;
        _target = Target::none;
        hide();
        return;
    }
    _moveTo(row, target, false);
    show();
}

// Keeps the position while the row still exists and still has that target; otherwise it starts
// over at the first button.
void TimelineFocusCursor::follow() {
    if (_row < 0 || _row >= int(_view->rows().size()) ||
        !targetsOf(_view->rowLayout(_row)).contains(_target)) {
        reset();
        return;
    }
    _moveTo(_row, _target, false);
}

void TimelineFocusCursor::_moveTo(int row, Target target, bool reveal) {
    const bool changed = row != _row || target != _target;
    // Stored before any scrolling, because setValue below can re-enter through the view's scroll
    // handler and `follow`, which must find the new position. That nested call sees no change, so
    // the announcement is made once, by the outer call.
    _row = row;
    _target = target;
    const TimelineCardLayout &layout = _view->rowLayout(row);
    const QRect rowRect = _view->rowRect(row);
    QScrollBar *bar = _view->verticalScrollBar();
    QRect content = layout.targetRect(target).toAlignedRect().translated(rowRect.topLeft());
    // Scrolls just far enough, leaving 8 pixels of air. With a view 600 high at scroll value 0, a
    // button ending at 700 sets the value to 108 and so ends at 592.
    if (reveal) {
        const int height = _view->viewport()->height();
        if (content.top() - bar->value() < 0)
            bar->setValue(content.top() - 8);
        else if (content.bottom() - bar->value() > height)
            bar->setValue(content.bottom() - height + 8);
    }
    // The row rectangle is in content coordinates, so the scroll value, read after any scrolling,
    // is taken off. The extra 3 pixels leave room for the ring around the button.
    const QRect placed = content.translated(0, -bar->value()).adjusted(-3, -3, 3, 3);
    setGeometry(placed);
    raise();
    const QString name = targetName(layout, target);
    setText(name);
    setAccessibleName(name);
    setToolTip(name);
    if (changed && hasFocus()) {
        update();
        FocusToolTip::showSoon(this, name);
        if (QAccessible::isActive()) {
            QAccessibleEvent focus(this, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }
}

void TimelineFocusCursor::paintEvent(QPaintEvent *) {
    if (!hasFocus())
        return;
    QPainter painter(this);
    FocusRing::paint(painter, QRectF(rect()), ringRadius);
}

void TimelineFocusCursor::focusInEvent(QFocusEvent *event) {
    int row = _row;
    Target target = _target;
    // Tabbing in starts at the matching end of the list, not at the last position. Other focus
    // reasons, such as the window becoming active again, keep the stored button.
    if (event->reason() == Qt::TabFocusReason)
        _first(row, target);
    else if (event->reason() == Qt::BacktabFocusReason)
        _last(row, target);
    if (row >= 0)
        _moveTo(row, target, true);
    QAbstractButton::focusInEvent(event);
    FocusToolTip::showSoon(this, text());
    update();
}

void TimelineFocusCursor::focusOutEvent(QFocusEvent *event) {
    QAbstractButton::focusOutEvent(event);
    FocusToolTip::hide();
    update();
}

bool TimelineFocusCursor::focusNextPrevChild(bool next) {
    int row = _row;
    Target target = _target;
    if (hasFocus() && _step(next, row, target)) {
        _moveTo(row, target, true);
        return true;
    }
    return QAbstractButton::focusNextPrevChild(next);
}

} // namespace kelvora
