#include "support/fake_reminder_tray.h"

void FakeReminderTray::showIcon(const QString &text) {
    toolTip = text;
    _iconShown = true;
}

void FakeReminderTray::showMessage(const QString &title, const QString &body) {
    // A real tray shows no message without its icon.
    if (_iconShown)
        messages.append({title, body});
}
