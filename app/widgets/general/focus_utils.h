#pragma once

#include "kelvora_export.h"

#include <QList>

class QWidget;

namespace kelvora {

// Keyboard focus inside one part of the window (a page, a dialog).
namespace FocusUtils {

// The widgets inside `root` that Tab can reach, in focus-chain order.
KELVORA_APP_EXPORT QList<QWidget *> tabbableIn(const QWidget *root);

// Text fields, editable combo boxes and spin boxes: what typing goes into.
KELVORA_APP_EXPORT bool isTextInput(const QWidget *widget);

// Gives the focus to the first text input Tab reaches inside `root`, or to `root` itself.
KELVORA_APP_EXPORT void focusFirstIn(QWidget *root);

// Moves the focus to the next (or previous) tabbable widget inside `root`, wrapping around,
// so that Tab never leaves it. Returns false when `root` has nothing tabbable.
KELVORA_APP_EXPORT bool cycleWithin(QWidget *root, bool next);

} // namespace FocusUtils

} // namespace kelvora
