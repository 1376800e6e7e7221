#include "widgets/general/focus_utils.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace kelvora {

namespace FocusUtils {

bool isTextInput(const QWidget *widget) {
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget) ||
        qobject_cast<const QPlainTextEdit *>(widget) ||
        qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    const auto *combo = qobject_cast<const QComboBox *>(widget);
    return combo && combo->isEditable();
}

QList<QWidget *> tabbableIn(const QWidget *root) {
    QList<QWidget *> result;
    if (!root)
        return result;
    // The focus chain runs through every widget of the window; keep the part inside `root`.
    QWidget *start = const_cast<QWidget *>(root);
    for (QWidget *w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if (!root->isAncestorOf(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(root) &&
            !w->focusProxy())
            result.append(w);
    }
    return result;
}

void focusFirstIn(QWidget *root) {
    if (!root)
        return;
    // Typing should land in the first field; a header button or a dialog action does not take
    // the focus unasked (it would show as highlighted), so then the part itself holds it and
    // Tab moves on from there.
    for (QWidget *candidate : tabbableIn(root)) {
        if (isTextInput(candidate)) {
            candidate->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    root->setFocus(Qt::OtherFocusReason);
}

bool cycleWithin(QWidget *root, bool next) {
    const auto candidates = tabbableIn(root);
    if (candidates.isEmpty())
        return false;
    QWidget *current = QApplication::focusWidget();
    qsizetype index = candidates.indexOf(current);
    if (index < 0)
        index = next ? -1 : 0;
    const qsizetype count = candidates.size();
    const qsizetype target = ((index + (next ? 1 : -1)) % count + count) % count;
    candidates.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace FocusUtils

} // namespace kelvora
