/*
 * Routes shortcut keys to the widget that may answer them at the moment. bind() stores an answer
 * as a child object of its owner, and showing the owner wires the table's keys into its window
 * through install(). A pressed key then reaches trigger(), which tries the bindings from newest to
 * oldest and falls back to window-wide actions when no panel is open. Bindings, window actions and
 * section labels are shared by all windows. Labels should be set before a window is first wired,
 * because install() reads the rows once and returns early while that window has its holder.
 */
#include "widgets/general/shortcut_bindings.h"

#include "utils/diagnostics.h"
#include "widgets/general/overlay_host.h"
#include "widgets/general/overlay_panel.h"
#include "widgets/general/shortcut_help_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>

namespace kelvora {

namespace {

// One answer of one widget: a child of its owner, so it goes with it.
class Binding : public QObject {
public:
    Binding(QWidget *owner, ShortcutAction action, ShortcutBindings::Handler handler)
        : QObject(owner), action(action), handler(std::move(handler)) {
        owner->installEventFilter(this);
    }

    QWidget *owner() const { return static_cast<QWidget *>(parent()); }

    const ShortcutAction action;
    const ShortcutBindings::Handler handler;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The owner may be built before it is put into its window, so the window is looked up when
        // the owner is shown. Repeated shows are harmless, as install() does its work once per
        // window.
        if (watched == parent() && event->type() == QEvent::Show)
            ShortcutBindings::install(owner()->window());
        return false;
    }
};

// The order of the list is the order of binding, which trigger() relies on. Entries turn null when
// their owner is destroyed and takes the binding with it.
QList<QPointer<Binding>> &bindings() {
    static QList<QPointer<Binding>> list;
    return list;
}

QHash<int, ShortcutBindings::WindowAction> &windowActions() {
    static QHash<int, ShortcutBindings::WindowAction> table;
    return table;
}

QStringList &labels() {
    static QStringList list;
    return list;
}

constexpr const char *keysObjectName = "shortcut-keys";

// The table's keys go to the table first: a text field would otherwise claim some of them for
// its own editing keys before any shortcut is tried (Ctrl+K deletes to the end of the line on
// Linux). Keys the table does not wire, and keys pressed where no shortcut matches, reach the
// field as before.
class TableKeysFirst : public QObject {
public:
    static void install() {
        static TableKeysFirst filter;
        // The static initializer runs once, so the application gets one filter however many
        // windows are wired.
        static const bool installed = [] {
            qApp->installEventFilter(&filter);
            return true;
        }();
        Q_UNUSED(installed);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        // Qt sends ShortcutOverride to the focused widget before it tries shortcuts, and a widget
        // that accepts it receives the key as ordinary input.
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Keys without Ctrl are left to the focused widget even if the table has a row for them.
        if (!(key->modifiers() & Qt::ControlModifier))
            return false;
        // Kept while the row found in it is read.
        const QList<ShortcutRow> rows = ShortcutBindings::rows();
        const ShortcutRow *row = ShortcutTable::find(rows, key->key(), key->modifiers());
        if (!row || !row->wiredByTable)
            return false;
        // Ignoring the event and returning true hides it from the field without claiming the key,
        // so Qt goes on to match shortcuts. If none matches, the field still gets the normal key
        // press.
        key->ignore();
        return true;
    }
};

// The dialog or sheet on top in `window`, or null.
OverlayPanel *topPanelOf(QWidget *window) {
    return OverlayHost::hasOpenOverlay(window) ? OverlayHost::of(window)->topPanel() : nullptr;
}

// Whether `owner` may answer now: shown and enabled in `window`, inside the panel on top
// while one is open, else in no overlay at all.
bool answersNow(const QWidget *owner, QWidget *window, const OverlayPanel *top) {
    if (!owner || owner->window() != window || !owner->isVisible() || !owner->isEnabled())
        return false;
    // An open panel shuts out everything behind it: only the panel itself and widgets inside it
    // may answer.
    if (top)
        return top == owner || top->isAncestorOf(owner);
    return OverlayHost::contextOf(owner) == nullptr;
}

} // namespace

void ShortcutBindings::bind(QWidget *owner, ShortcutAction action, Handler handler) {
    if (!owner || !handler)
        return;
    // Dead entries are dropped here, so the list does not grow as screens come and go.
    bindings().removeIf([](const QPointer<Binding> &entry) { return entry.isNull(); });
    bindings().append(new Binding(owner, action, std::move(handler)));
    // An owner already on screen sends no new show event, so its window has to be wired now.
    if (owner->isVisible())
        install(owner->window());
}

void ShortcutBindings::bind(QWidget *owner, ShortcutAction action, std::function<void()> handler) {
    if (!handler)
        return;
    bind(owner, action,
         Handler([handler = std::move(handler)](const ShortcutRow &) { handler(); }));
}

void ShortcutBindings::bindButton(QAbstractButton *button, ShortcutAction action) {
    // The raw pointer does not outlive the button, because the binding that holds this handler is
    // the button's child.
    bind(button, action, [button] { button->click(); });
}

void ShortcutBindings::bindSearchField(QLineEdit *field) {
    bind(field, ShortcutAction::findInList, [field] {
        field->setFocus(Qt::ShortcutFocusReason);
        field->selectAll();
    });
}

void ShortcutBindings::setWindowAction(ShortcutAction action, WindowAction run) {
    // A second registration for the same action replaces the first.
    windowActions().insert(int(action), std::move(run));
}

bool ShortcutBindings::hasWindowAction(ShortcutAction action) {
    return action == ShortcutAction::showHelp || bool(windowActions().value(int(action)));
}

ShortcutBindings::WindowAction ShortcutBindings::windowAction(ShortcutAction action) {
    return windowActions().value(int(action));
}

void ShortcutBindings::setSectionLabels(QStringList list) {
    labels() = std::move(list);
}

QStringList ShortcutBindings::sectionLabels() {
    return labels();
}

QList<ShortcutRow> ShortcutBindings::rows() {
    return ShortcutTable::rows(labels());
}

// Looks up the row, then asks the bound widgets, then the window-wide actions, and stops at the
// first that answers. The section must match the row's own, so the same action can stand for
// several section rows.
bool ShortcutBindings::trigger(QWidget *context, ShortcutAction action, int section) {
    QWidget *window = context ? context->window() : nullptr;
    if (!window)
        return false;
    const QList<ShortcutRow> table = rows();
    const ShortcutRow *row = nullptr;
    for (const ShortcutRow &candidate : table)
        if (candidate.action == action && candidate.section == section)
            row = &candidate;
    if (!row)
        return false;

    const OverlayPanel *top = topPanelOf(window);
    // A handler may open or close screens and so change the shared list; the loop walks a copy to
    // keep its iterator valid.
    const QList<QPointer<Binding>> current = bindings();
    for (auto it = current.crbegin(); it != current.crend(); ++it) {
        Binding *binding = it->data();
        if (binding && binding->action == action && answersNow(binding->owner(), window, top)) {
            binding->handler(*row);
            return true;
        }
    }
    // With a panel open, an action it does not answer ends here and never reaches a window-wide
    // action.
    if (top)
        return false;
    QWidget *focus = QApplication::focusWidget();
    // Focus in another window is of no use as context, so the window itself stands in.
    QWidget *where = focus && focus->window() == window ? focus : window;
    // The built-in help opens only when no action was registered for it, so a registered one takes
    // its place.
    if (action == ShortcutAction::showHelp && !windowActions().value(int(action))) {
        ShortcutHelpDialog::open(where);
        return true;
    }
    if (const WindowAction &run = windowActions().value(int(action))) {
        run(where);
        return true;
    }
    qCDebug(lcApp) << "Nothing on screen answers shortcut action" << int(action);
    return false;
}

void ShortcutBindings::install(QWidget *window) {
    // The named holder, a direct child of the window, marks it as wired. Without this check each
    // show of an owner would add the same keys again, and Qt treats a key with several matching
    // shortcuts as ambiguous.
    if (!window ||
        window->findChild<QObject *>(QLatin1String(keysObjectName), Qt::FindDirectChildrenOnly))
        return;
    TableKeysFirst::install();
    auto *holder = new QObject(window);
    holder->setObjectName(QLatin1String(keysObjectName));
    for (const ShortcutRow &row : rows()) {
        if (!row.wiredByTable)
            continue;
        for (const QKeySequence &sequence : row.keys) {
            auto *shortcut = new QShortcut(sequence, window);
            shortcut->setContext(Qt::WindowShortcut);
            // Holding the keys down runs the action once instead of repeating it.
            shortcut->setAutoRepeat(false);
            // With the holder: a later table (other sections) would wire again afresh.
            QObject::connect(holder, &QObject::destroyed, shortcut, &QObject::deleteLater);
            // Action and section are copied into the lambda because the row is gone once install()
            // returns. With the window as the receiver, the connection ends when the window does.
            QObject::connect(shortcut, &QShortcut::activated, window,
                             [window, action = row.action, section = row.section] {
                                 trigger(window, action, section);
                             });
        }
    }
}

} // namespace kelvora
