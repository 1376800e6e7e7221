#pragma once

#include "kelvora_export.h"

#include <QRect>
#include <QString>

class QWidget;

namespace kelvora {

// A tooltip for what the keyboard focus has reached, shown a moment after it got there (the
// release of the key that moved the focus would hide a tooltip shown at once) and only while
// the focus is still there. `area` is the part of `owner` it is about (the whole widget when
// empty); a later call, or the focus leaving `owner`, replaces or drops it.
class KELVORA_APP_EXPORT FocusToolTip {
public:
    FocusToolTip() = delete;

    static void showSoon(QWidget *owner, const QString &text, const QRect &area = {});
    static void hide();

    static constexpr int delayMs = 400;
};

} // namespace kelvora
