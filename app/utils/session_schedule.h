#pragma once

#include "kelvora_export.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace kelvora {

// How long before a court session the user wants to be reminded. The order is part of the
// interface: the profile tab lists the choices so.
enum class ReminderSetting { off, dayBefore, twoHoursBefore, both };

// One lead time of a reminder.
enum class ReminderLead { dayBefore, twoHoursBefore };

// The times of court sessions: when a stored session date happens, how it reads on the court's
// clock, and the lead times of its reminders.
//
// Courts sit on Tehran time. A session date stored with a zone ("…Z", "+03:30") is that
// moment; one stored without a zone (the case form sends the day and hour as chosen) is the
// court's wall-clock time in Tehran, whatever the zone of this computer.
class KELVORA_CORE_EXPORT SessionSchedule {
public:
    SessionSchedule() = delete;

    // The zone of the courts (Asia/Tehran; a fixed +03:30 where the system has no zone data).
    static QTimeZone courtZone();
    // The moment of a stored session date in UTC; none for an absent or invalid date.
    static std::optional<QDateTime> sessionInstant(const std::optional<QDateTime> &stored);
    // A moment as the court's clock shows it.
    static QDateTime onCourtClock(const QDateTime &instant);
    // "۰۹:۳۰" on the court's clock.
    static QString courtTimeText(const QDateTime &instant);

    // The lead times a setting asks for, the longer first.
    static QList<ReminderLead> leads(ReminderSetting setting);
    static qint64 leadSeconds(ReminderLead lead);
    // "day_before" / "two_hours_before": stored in reminder keys.
    static QString leadText(ReminderLead lead);
    static std::optional<ReminderLead> leadFromText(const QString &text);

    // The setting as kept in the preference store, and back; anything else reads as both.
    static QString settingText(ReminderSetting setting);
    static ReminderSetting settingFromText(const QString &text);
};

} // namespace kelvora
