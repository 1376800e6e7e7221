#pragma once

#include "kelvora_export.h"

#include "utils/session_schedule.h"

#include <QObject>

namespace kelvora {

// The process-wide choice of session reminders ("session_reminders" in the preference store;
// both lead times when nothing is stored). Read from the store on every ask, so a store opened
// on another file (a test, a restart) is followed; listeners are told when the profile tab
// changes it.
class KELVORA_CORE_EXPORT ReminderSettingService : public QObject {
    Q_OBJECT
public:
    static ReminderSettingService &instance();

    ReminderSetting setting() const;
    // Stores the choice first, then tells listeners.
    void setSetting(ReminderSetting setting);

    static QString storeKey() { return QStringLiteral("session_reminders"); }

Q_SIGNALS:
    void settingChanged(kelvora::ReminderSetting setting);

private:
    ReminderSettingService() = default;
};

} // namespace kelvora
