#pragma once

#include <QList>

class QWidget;

// Keyboard focus inside one part of the window (a page, a dialog).
namespace FocusUtils {

// The widgets inside `root` that Tab can reach, in focus-chain order.
QList<QWidget *> tabbableIn(const QWidget *root);

// Text fields, editable combo boxes and spin boxes: what typing goes into.
bool isTextInput(const QWidget *widget);

// Gives the focus to the first text input Tab reaches inside `root`, or to `root` itself.
void focusFirstIn(QWidget *root);

// Moves the focus to the next (or previous) tabbable widget inside `root`, wrapping around,
// so that Tab never leaves it. Returns false when `root` has nothing tabbable.
bool cycleWithin(QWidget *root, bool next);

} // namespace FocusUtils
