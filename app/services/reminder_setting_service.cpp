/*
 * Keeps the reminder choice as text in the preference store, with SessionSchedule converting both
 * ways, and holds no copy here.
 */
#include "services/reminder_setting_service.h"

#include "services/StorageServices/preference_store.h"

namespace kelvora {

ReminderSettingService &ReminderSettingService::instance() {
    static ReminderSettingService service;
    return service;
}

ReminderSetting ReminderSettingService::setting() const {
    return SessionSchedule::settingFromText(
        PreferenceStore::instance().getString(storeKey()).value_or(QString()));
}

void ReminderSettingService::setSetting(ReminderSetting setting) {
    // Compared before the write, because setting() reads the store and would then return the new
    // choice.
    const bool changed = setting != this->setting();
    PreferenceStore::instance().setString(storeKey(), SessionSchedule::settingText(setting));
    if (changed)
        Q_EMIT settingChanged(setting);
}

} // namespace kelvora
