#pragma once

#include "kelvora_export.h"

#include "platform/reminder_tray.h"

#include <memory>

class QSystemTrayIcon;

namespace kelvora {

// The reminders' tray through QSystemTrayIcon. The icon is created when shown and deleted when
// hidden.
class KELVORA_APP_EXPORT DesktopReminderTray : public ReminderTray {
    Q_OBJECT
public:
    explicit DesktopReminderTray(QObject *parent = nullptr);
    ~DesktopReminderTray() override;

    bool isAvailable() const override;
    bool isIconShown() const override;
    void showIcon(const QString &toolTip) override;
    void hideIcon() override;
    void showMessage(const QString &title, const QString &body) override;

private:
    QSystemTrayIcon *_icon = nullptr;
};

} // namespace kelvora
