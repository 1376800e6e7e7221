#pragma once

#include "kelvora_export.h"

#include "widgets/general/page.h"

#include <QCoroTask>
#include <QList>
#include <QVariant>
#include <QWidget>

class QStackedLayout;

namespace kelvora {

// A stack of pages: the top one is shown, the others keep their state underneath. push()
// resolves with the result the page closes with (invalid for none: the back action, Escape,
// or the page removed by another call). The back action (Escape, Alt+Left, the Back key and
// the mouse's back button) closes the top page when there is one below it; otherwise the key
// goes on to the enclosing navigator, so a nested navigator closes its own pages first.
class KELVORA_APP_EXPORT Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // Each call shows the page at once; awaiting the task is optional.
    QCoro::Task<QVariant> push(Page *page);
    // Shows `page` in place of the top page, which closes with `resultForReplaced`.
    QCoro::Task<QVariant> pushReplacement(Page *page, QVariant resultForReplaced = {});
    // Shows `page` as the only page; every other page closes with none.
    QCoro::Task<QVariant> pushAndRemoveAll(Page *page);

    // Closes the top page with `result` when it is not the only one; false when nothing closed.
    bool pop(const QVariant &result = {});
    // Closes every page above the first one (with none).
    void popToFirst();
    bool canPop() const { return _pages.size() > 1; }

    int depth() const { return int(_pages.size()); }
    Page *currentPage() const { return _pages.isEmpty() ? nullptr : _pages.last(); }
    Page *firstPage() const { return _pages.isEmpty() ? nullptr : _pages.first(); }
    QList<Page *> pages() const { return _pages; }
    // The index of `page` from the bottom (0 is the first page), or -1.
    int indexOf(const Page *page) const;

    // The nearest navigator holding `widget` (the widget itself when it is one). For a widget
    // inside a dialog or sheet, the navigator of the place the overlay was opened from.
    static Navigator *of(const QWidget *widget);
    // The outermost navigator holding `widget`, or else the first one of its window.
    static Navigator *root(const QWidget *widget);

Q_SIGNALS:
    void pagePushed(Page *page);
    // The page has left the stack and will be deleted from the event loop.
    void pagePopped(Page *page);
    void currentChanged(Page *page);
    // After every change of the stack (one per push, pop or replacement).
    void stackChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    friend class Page;
    void _insert(Page *page);
    void _remove(Page *page, const QVariant &result);
    void _forget(Page *page);
    void _showTop(QWidget *preferredFocus);
    bool _back();

    QStackedLayout *_stack;
    QList<Page *> _pages; // bottom first
};

} // namespace kelvora
