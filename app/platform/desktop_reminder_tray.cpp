#include "platform/desktop_reminder_tray.h"

#include "widgets/general/material_icons.h"

#include <QSystemTrayIcon>

namespace kelvora {

namespace {
constexpr int iconSize = 32;
constexpr int messageMs = 15000;
} // namespace

DesktopReminderTray::DesktopReminderTray(QObject *parent) : ReminderTray(parent) {}

DesktopReminderTray::~DesktopReminderTray() = default;

bool DesktopReminderTray::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool DesktopReminderTray::isIconShown() const {
    return _icon && _icon->isVisible();
}

void DesktopReminderTray::showIcon(const QString &toolTip) {
    if (!_icon) {
        _icon = new QSystemTrayIcon(this);
        // The event icon in the program's blue: the tray's own background may be light or dark.
        _icon->setIcon(MaterialIcons::icon(MaterialIcons::event, IconVariant::filled,
                                           QColor(0x1E, 0x3A, 0x5F), iconSize));
        connect(_icon, &QSystemTrayIcon::messageClicked, this, &ReminderTray::messageClicked);
        connect(_icon, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::Trigger ||
                        reason == QSystemTrayIcon::DoubleClick)
                        Q_EMIT iconActivated();
                });
    }
    _icon->setToolTip(toolTip);
    _icon->show();
}

void DesktopReminderTray::hideIcon() {
    // No icon stays behind, not even a hidden one; it may be inside its own click signal.
    if (!_icon)
        return;
    _icon->hide();
    _icon->deleteLater();
    _icon = nullptr;
}

void DesktopReminderTray::showMessage(const QString &title, const QString &body) {
    if (_icon)
        _icon->showMessage(title, body, QSystemTrayIcon::Information, messageMs);
}

} // namespace kelvora
