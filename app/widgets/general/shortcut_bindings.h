#pragma once

#include "kelvora_export.h"

#include "utils/shortcut_table.h"

#include <QList>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace kelvora {

// Connects the shortcut table to what is on screen. Screens and forms say which actions they
// answer while they are shown (`bind`); the keys of the table are wired once per window and,
// when pressed, run the answer of the widget that is shown on top: inside the dialog or sheet
// on top while one is open, else outside every overlay. Window-wide actions (the help, the
// command palette) need no screen and run only while no dialog or sheet is open.
class KELVORA_APP_EXPORT ShortcutBindings {
public:
    ShortcutBindings() = delete;

    using Handler = std::function<void(const ShortcutRow &row)>;
    using WindowAction = std::function<void(QWidget *context)>;

    // `owner` answers `action` with `handler` while it is shown and enabled, for as long as it
    // lives. Several owners shown at once: the one bound last answers.
    static void bind(QWidget *owner, ShortcutAction action, Handler handler);
    static void bind(QWidget *owner, ShortcutAction action, std::function<void()> handler);
    // `button` is clicked for `action` (Ctrl+Enter: the form's or sheet's main button) while
    // it is shown and enabled.
    static void bindButton(QAbstractButton *button, ShortcutAction action = ShortcutAction::submit);
    // Ctrl+F: `field` takes the focus, its text selected, while it is shown.
    static void bindSearchField(QLineEdit *field);

    // What a window-wide action does: `run(context)`, context being the window's focus widget
    // or the window. The help overlay is built in; the command palette is registered.
    static void setWindowAction(ShortcutAction action, WindowAction run);
    static bool hasWindowAction(ShortcutAction action);
    static WindowAction windowAction(ShortcutAction action);

    // The shell's section labels, in order: one Ctrl+digit row each.
    static void setSectionLabels(QStringList labels);
    static QStringList sectionLabels();
    // The table in force (with the section rows).
    static QList<ShortcutRow> rows();

    // Runs `action` in the window of `context` as its keys would (the palette's actions use
    // this too); false when nothing on screen answers it now.
    static bool trigger(QWidget *context, ShortcutAction action, int section = -1);

    // Wires the table's keys in the window `window` once; a binding's owner does it when it is
    // first shown, so a window with any bound screen has them.
    static void install(QWidget *window);
};

} // namespace kelvora
