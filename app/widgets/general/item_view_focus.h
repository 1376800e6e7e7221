#pragma once

#include "kelvora_export.h"

class QAbstractItemView;

namespace kelvora {

// Makes the painted items of a list or grid reachable from the keyboard like separate
// controls: Tab and Shift+Tab move from item to item in the model's order (the reading order
// the view places them in) and leave the view after the last and before the first; entering
// with Tab starts at the first item, with Shift+Tab at the last. The focused item shows its
// tooltip (Qt::ToolTipRole) and is announced to assistive technologies, each item being a list
// item named by Qt::AccessibleTextRole (else its display text) whose press action activates it
// as Enter does. The view paints the focus ring itself (State_HasFocus on the current item).
class KELVORA_APP_EXPORT ItemViewFocus {
public:
    ItemViewFocus() = delete;

    static void attach(QAbstractItemView *view);
    static bool isAttached(const QAbstractItemView *view);
};

} // namespace kelvora
