#pragma once

#include "kelvora_export.h"

#include <QCoroTask>

class QWidget;

namespace kelvora {

class Dialog;

// The keyboard help (F1, Ctrl+/): every row of the shortcut table, in its groups, each label
// in Persian beside its keys, which are written left to right as on the keyboard. Escape, a tap
// outside or "بستن" closes it.
class KELVORA_APP_EXPORT ShortcutHelpDialog {
public:
    ShortcutHelpDialog() = delete;

    // Builds the dialog for the table in force (not shown).
    static Dialog *build();
    // Shows it over the window of `context`; done when it closes.
    static QCoro::Task<> show(QWidget *context);
    // The same, for callers that do not wait (the shortcut keys, the command palette).
    static void open(QWidget *context);

    static QString title() { return QStringLiteral("میانبرهای صفحه‌کلید"); }
};

} // namespace kelvora
