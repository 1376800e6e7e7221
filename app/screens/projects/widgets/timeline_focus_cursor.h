#pragma once

#include "kelvora_export.h"

#include "screens/projects/widgets/timeline_card_layout.h"

#include <QAbstractButton>

namespace kelvora {

class TimelineListView;

// The keyboard's way into a painted timeline: one focusable button that stands over the card
// button it has reached (copy, edit, full text, answer) and moves with Tab and Shift+Tab from
// button to button in reading order, card after card, before leaving the list. It carries the
// reached button's name (for screen readers and its tooltip), paints the focus ring around it
// and presses it with Space or Enter. It lets the mouse through to the cards below.
class KELVORA_APP_EXPORT TimelineFocusCursor : public QAbstractButton {
    Q_OBJECT
public:
    using Target = TimelineCardLayout::Target;

    explicit TimelineFocusCursor(TimelineListView *view, QWidget *parent);

    int row() const { return _row; }
    Target target() const { return _target; }
    // Back to the first button (new rows, a new width); hidden when no card has one.
    void reset();
    // Places the cursor over its button again (after a scroll or a relayout).
    void follow();

    // The name of a card button, as it is announced and shown in its tooltip.
    static QString targetName(const TimelineCardLayout &layout, Target target);
    // The buttons of a card in reading order.
    static QList<Target> targetsOf(const TimelineCardLayout &layout);

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The next (or previous) button after row `row`'s `target`; false past the ends.
    bool _step(bool next, int &row, Target &target) const;
    bool _first(int &row, Target &target) const;
    bool _last(int &row, Target &target) const;
    void _moveTo(int row, Target target, bool reveal);

    TimelineListView *_view;
    int _row = -1;
    Target _target = Target::none;
};

} // namespace kelvora
