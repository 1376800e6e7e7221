#pragma once

#include "kelvora_export.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

namespace kelvora {

// What a keyboard shortcut does. The shell, the pages and the forms say which of these they
// answer; the table below says which keys reach them.
enum class ShortcutAction {
    showSection,  // the section of the row (Ctrl+1 ... one per section of the shell)
    newCase,      // the create-case form
    findInList,   // the search field of the list on screen
    refresh,      // reload what is on screen
    askQuestion,  // in a case: the ask-question form
    requestBrief, // in a case: the ask-question form set to a brief
    addNote,      // in a case: the add-note sheet
    editCase,     // in a case: the edit form
    print,        // print the answer or brief on screen
    submit,       // the main button of the form or sheet on top
    close,        // close the dialog, sheet or page on top
    back,         // back to the page before
    showHelp,     // the overlay listing this table
    openPalette,  // the command palette
};

enum class ShortcutGroup { navigation, cases, forms, general };

// One row of the table: what it does, the keys that do it (the first is the one shown), its
// Persian label and whether the shortcut layer wires the keys itself. Keys handled where they
// act (Escape and back in the navigator and the overlays, F5 in the pull-to-refresh of each
// list) are listed here so the help shows them, and left to those places.
struct KELVORA_CORE_EXPORT ShortcutRow {
    ShortcutAction action;
    int section = -1; // the section of a showSection row
    QList<QKeySequence> keys;
    QString label;
    ShortcutGroup group = ShortcutGroup::general;
    bool wiredByTable = true;
};

// The one table of keyboard shortcuts. Keys are matched by key code and modifiers, never by
// the text a key types, so they work the same on Persian and English layouts (Ctrl with the
// key of F is Ctrl+F even when that key types «ب»).
class KELVORA_CORE_EXPORT ShortcutTable {
public:
    ShortcutTable() = delete;

    // The rows, with one showSection row per entry of `sectionLabels`, in the order the help
    // lists them. Sections past the ninth get no key.
    static QList<ShortcutRow> rows(const QStringList &sectionLabels);
    static QString groupTitle(ShortcutGroup group);
    static QList<ShortcutGroup> groups();

    // Whether a key press (key code and modifiers, text ignored) is `sequence`. The keypad
    // modifier is ignored, so Ctrl with the keypad's Enter is Ctrl+Enter.
    static bool matches(const QKeySequence &sequence, int key, Qt::KeyboardModifiers modifiers);
    // The row a key press belongs to, or null.
    static const ShortcutRow *find(const QList<ShortcutRow> &rows, int key,
                                   Qt::KeyboardModifiers modifiers);

    // How a key is written for the user: Latin key names joined with "+" ("Ctrl+Shift+Q"),
    // inside a left-to-right isolate so the names keep their order inside Persian text.
    static QString keyText(const QKeySequence &sequence);
    // The same without the isolate marks, for a label that is laid out left to right itself.
    static QString plainKeyText(const QKeySequence &sequence);

    // The label of the help row, for the command palette's action of the same name.
    static QString showHelpLabel() { return QStringLiteral("نمایش میانبرها"); }
};

} // namespace kelvora
