/*
 * Keeps a list of pages in step with a stacked layout, so that the last page in the list is the
 * one on screen. The push calls insert a page, show it, signal the change and then suspend until
 * that page finishes with a result. Pages leave through _remove, which delivers a result, or
 * through _forget, which only drops a page being deleted. Both take the page out of the list
 * before they signal, so listeners already see the new depth.
 */
#include "widgets/general/navigator.h"

#include "widgets/general/focus_utils.h"
#include "widgets/general/overlay_host.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStackedLayout>

namespace kelvora {

Navigator::Navigator(QWidget *parent) : QWidget(parent), _stack(new QStackedLayout(this)) {
    _stack->setContentsMargins(0, 0, 0, 0);
}

Navigator::~Navigator() {
    // The pages die with the navigator's children after this body: they must not call back.
    for (Page *page : std::as_const(_pages))
        page->_navigator = nullptr;
}

QCoro::Task<QVariant> Navigator::push(Page *page) {
    // A null page, one already held by a navigator or one that has finished gives an invalid
    // result at once, with no signal and no change to the stack.
    if (!page || page->_navigator || page->isFinished())
        co_return QVariant();
    // Taken into the coroutine before the page is shown: the page may be gone by the time the
    // result arrives, so the final await uses this local and not the page.
    PendingResult result = page->result();
    // Read before _insert and _showTop can move the focus; _remove hands it back when this page
    // closes from the top.
    QWidget *focusBefore = QApplication::focusWidget();
    _insert(page);
    page->_focusBefore = focusBefore;
    _showTop(nullptr);
    Q_EMIT pagePushed(page);
    Q_EMIT currentChanged(page);
    Q_EMIT stackChanged();
    co_return co_await result;
}

QCoro::Task<QVariant> Navigator::pushReplacement(Page *page, QVariant resultForReplaced) {
    if (!page || page->_navigator || page->isFinished())
        co_return QVariant();
    PendingResult result = page->result();
    Page *replaced = currentPage();
    _insert(page);
    if (replaced) {
        // The new page takes over where the replaced one came from, focus included.
        page->_focusBefore = replaced->_focusBefore;
        _pages.removeOne(replaced);
        _stack->removeWidget(replaced);
        replaced->_navigator = nullptr;
        replaced->hide();
        Q_EMIT pagePopped(replaced);
        replaced->_finish(resultForReplaced);
    }
    _showTop(nullptr);
    Q_EMIT pagePushed(page);
    Q_EMIT currentChanged(page);
    Q_EMIT stackChanged();
    co_return co_await result;
}

QCoro::Task<QVariant> Navigator::pushAndRemoveAll(Page *page) {
    if (!page || page->_navigator || page->isFinished())
        co_return QVariant();
    PendingResult result = page->result();
    // Copied before _insert so that the new page is not among those removed. With A, B, C open and
    // D pushed, the list holds just D when the signals start, and they go out for C, B, A.
    const QList<Page *> removed = _pages;
    _insert(page);
    for (Page *old : removed) {
        _pages.removeOne(old);
        _stack->removeWidget(old);
        old->_navigator = nullptr;
        old->hide();
    }
    _showTop(nullptr);
    // Top first, as if each page had been closed in turn.
    for (auto it = removed.crbegin(); it != removed.crend(); ++it) {
        Q_EMIT pagePopped(*it);
        (*it)->_finish(QVariant());
    }
    Q_EMIT pagePushed(page);
    Q_EMIT currentChanged(page);
    Q_EMIT stackChanged();
    co_return co_await result;
}

bool Navigator::pop(const QVariant &result) {
    if (!canPop())
        return false;
    _remove(currentPage(), result);
    return true;
}

// Each round takes out one page from the top, with its own signals: a depth of 4 reaches 1 in
// three rounds.
void Navigator::popToFirst() {
    while (canPop())
        _remove(currentPage(), QVariant());
}

int Navigator::indexOf(const Page *page) const {
    return int(_pages.indexOf(const_cast<Page *>(page)));
}

Navigator *Navigator::of(const QWidget *widget) {
    const QWidget *w = widget;
    while (w) {
        if (auto *navigator = qobject_cast<Navigator *>(const_cast<QWidget *>(w)))
            return navigator;
        if (w->isWindow())
            return nullptr;
        // A panel's parents lead only to the window, so the walk jumps to the widget the overlay
        // was opened from. If that widget is gone, it carries on through the parents.
        if (QWidget *context = OverlayHost::contextOf(w); context && context != w) {
            w = context;
            continue;
        }
        w = w->parentWidget();
    }
    return nullptr;
}

Navigator *Navigator::root(const QWidget *widget) {
    if (!widget)
        return nullptr;
    Navigator *outermost = nullptr;
    // The next search starts at the parent, because of(n) would return n itself again.
    for (Navigator *n = of(widget); n; n = of(n->parentWidget()))
        outermost = n;
    if (outermost)
        return outermost;
    return widget->window()->findChild<Navigator *>();
}

void Navigator::keyPressEvent(QKeyEvent *event) {
    const bool back = (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) ||
                      event->key() == Qt::Key_Back || event->matches(QKeySequence::Back);
    // With a single page _back() declines, and the ignored key travels on to the parent widgets,
    // where an outer navigator may take it.
    if (back && _back()) {
        event->accept();
        return;
    }
    event->ignore();
}

void Navigator::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::BackButton && _back()) {
        event->accept();
        return;
    }
    event->ignore();
}

void Navigator::_insert(Page *page) {
    page->_navigator = this;
    _pages.append(page);
    _stack->addWidget(page);
}

// Takes a page out from any depth, not just the top. A page that is not in the list is still
// finished, so that whoever awaits it gets the result. For a listed page the result comes last,
// after the signals.
void Navigator::_remove(Page *page, const QVariant &result) {
    const qsizetype index = _pages.indexOf(page);
    if (index < 0) {
        page->_finish(result);
        return;
    }
    const bool wasTop = index == _pages.size() - 1;
    _pages.removeAt(index);
    _stack->removeWidget(page);
    page->_navigator = nullptr;
    page->hide();
    // Only a closing top page moves the focus. When B is removed from A, B, C, index 1 now names
    // C, which inherits B's earlier focus widget, so closing C later can return the focus into A.
    if (wasTop)
        _showTop(page->_focusBefore);
    else if (index < _pages.size())
        _pages[index]->_focusBefore = page->_focusBefore; // the gap closes over it
    Q_EMIT pagePopped(page);
    if (wasTop && currentPage())
        Q_EMIT currentChanged(currentPage());
    Q_EMIT stackChanged();
    page->_finish(result);
}

// Emits no pagePopped and delivers no result, unlike _remove. When the last page goes, only
// stackChanged is emitted, as there is no current page to announce.
void Navigator::_forget(Page *page) {
    // A page deleted directly: drop it without touching it further.
    const qsizetype index = _pages.indexOf(page);
    if (index < 0)
        return;
    const bool wasTop = index == _pages.size() - 1;
    _pages.removeAt(index);
    _stack->removeWidget(page);
    if (wasTop && currentPage()) {
        _showTop(nullptr);
        Q_EMIT currentChanged(currentPage());
    }
    Q_EMIT stackChanged();
}

void Navigator::_showTop(QWidget *preferredFocus) {
    Page *top = currentPage();
    if (!top)
        return;
    _stack->setCurrentWidget(top);
    // The remembered widget may lie outside this page, or have been disabled or hidden since; then
    // the page's first focusable widget is used. Visibility is asked relative to the page, so it
    // also works before the window is shown.
    if (preferredFocus && top->isAncestorOf(preferredFocus) && preferredFocus->isEnabled() &&
        preferredFocus->isVisibleTo(top))
        preferredFocus->setFocus(Qt::OtherFocusReason);
    else
        FocusUtils::focusFirstIn(top);
}

bool Navigator::_back() {
    if (!canPop())
        return false;
    // Goes through the page's own close() rather than _remove. True means the request was passed
    // on, so the key or click counts as used whatever close() does.
    currentPage()->close();
    return true;
}

} // namespace kelvora
