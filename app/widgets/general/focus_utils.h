#pragma once

#include <QList>

class QWidget;

// Keyboard focus inside one part of the window (a page, a dialog).
namespace FocusUtils {

// The widgets inside `root` that Tab can reach, in focus-chain order.
QList<QWidget *> tabbableIn(const QWidget *root);

// Gives the focus to the first widget Tab reaches inside `root`, or to `root` itself.
void focusFirstIn(QWidget *root);

// Moves the focus to the next (or previous) tabbable widget inside `root`, wrapping around,
// so that Tab never leaves it. Returns false when `root` has nothing tabbable.
bool cycleWithin(QWidget *root, bool next);

} // namespace FocusUtils
