#pragma once

#include "kelvora_export.h"

#include <QObject>
#include <QString>

namespace kelvora {

// The system tray as the session reminders use it: an icon shown only while a reminder waits
// for the user, and a message beside it. Tests put in a fake.
class KELVORA_CORE_EXPORT ReminderTray : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether the platform has a tray at all; without one nothing is shown.
    virtual bool isAvailable() const = 0;
    virtual bool isIconShown() const = 0;
    virtual void showIcon(const QString &toolTip) = 0;
    virtual void hideIcon() = 0;
    // A message beside the shown icon.
    virtual void showMessage(const QString &title, const QString &body) = 0;

Q_SIGNALS:
    // The user clicked the last message, or the icon itself.
    void messageClicked();
    void iconActivated();
};

} // namespace kelvora
