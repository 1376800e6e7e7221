#include "widgets/general/focus_utils.h"

#include <QApplication>
#include <QWidget>

namespace FocusUtils {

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
    const auto candidates = tabbableIn(root);
    if (!candidates.isEmpty())
        candidates.first()->setFocus(Qt::OtherFocusReason);
    else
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
