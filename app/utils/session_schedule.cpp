/*
 * Turns stored session dates into UTC moments, shows moments on the Tehran clock, and converts
 * reminder choices to lead times and to stored text. sessionInstant resolves a stored date to a
 * UTC moment, which onCourtClock and courtTimeText can put back on the court's clock. The texts
 * form two pairs, leadText with leadFromText and settingText with settingFromText, so a changed
 * spelling must change in both halves and no longer matches values already stored.
 */
#include "utils/session_schedule.h"

#include "utils/persian_digits.h"

namespace kelvora {

namespace {
constexpr int tehranStandardOffsetSeconds = 12600; // 3 h 30 min
} // namespace

QTimeZone SessionSchedule::courtZone() {
    // Looked up once, on the first call, and shared afterwards.
    static const QTimeZone zone = [] {
        QTimeZone tehran("Asia/Tehran");
        return tehran.isValid() ? tehran : QTimeZone(tehranStandardOffsetSeconds);
    }();
    return zone;
}

std::optional<QDateTime> SessionSchedule::sessionInstant(const std::optional<QDateTime> &stored) {
    if (!stored || !stored->isValid())
        return std::nullopt;
    // Qt::LocalTime marks a date without a zone. Its digits are reread in the court's zone, not
    // converted: 09:30 at +03:30 becomes 06:00 UTC on any computer. A moment changed by
    // toLocalTime() would be misread here.
    if (stored->timeSpec() == Qt::LocalTime) {
        const QDateTime court(stored->date(), stored->time(), courtZone());
        if (!court.isValid())
            return std::nullopt;
        return court.toUTC();
    }
    return stored->toUTC();
}

QDateTime SessionSchedule::onCourtClock(const QDateTime &instant) {
    return instant.toTimeZone(courtZone());
}

QString SessionSchedule::courtTimeText(const QDateTime &instant) {
    return PersianDigits::of(onCourtClock(instant).time().toString(QStringLiteral("HH:mm")));
}

QList<ReminderLead> SessionSchedule::leads(ReminderSetting setting) {
    switch (setting) {
    case ReminderSetting::off:
        return {};
    case ReminderSetting::dayBefore:
        return {ReminderLead::dayBefore};
    case ReminderSetting::twoHoursBefore:
        return {ReminderLead::twoHoursBefore};
    case ReminderSetting::both:
        // Leaves the switch for the return below, which an out-of-range value reaches too.
        break;
    }
    return {ReminderLead::dayBefore, ReminderLead::twoHoursBefore};
}

// Elapsed seconds, 86400 or 7200, not calendar days.
qint64 SessionSchedule::leadSeconds(ReminderLead lead) {
    return lead == ReminderLead::dayBefore ? 24 * 3600 : 2 * 3600;
}

QString SessionSchedule::leadText(ReminderLead lead) {
    return lead == ReminderLead::dayBefore ? QStringLiteral("day_before")
                                           : QStringLiteral("two_hours_before");
}

std::optional<ReminderLead> SessionSchedule::leadFromText(const QString &text) {
    if (text == QLatin1String("day_before"))
        return ReminderLead::dayBefore;
    if (text == QLatin1String("two_hours_before"))
        return ReminderLead::twoHoursBefore;
    return std::nullopt;
}

QString SessionSchedule::settingText(ReminderSetting setting) {
    switch (setting) {
    case ReminderSetting::off:
        return QStringLiteral("off");
    case ReminderSetting::dayBefore:
        return QStringLiteral("day_before");
    case ReminderSetting::twoHoursBefore:
        return QStringLiteral("two_hours_before");
    case ReminderSetting::both:
        break;
    }
    return QStringLiteral("both");
}

ReminderSetting SessionSchedule::settingFromText(const QString &text) {
    if (text == QLatin1String("off"))
        return ReminderSetting::off;
    if (text == QLatin1String("day_before"))
        return ReminderSetting::dayBefore;
    if (text == QLatin1String("two_hours_before"))
        return ReminderSetting::twoHoursBefore;
    return ReminderSetting::both;
}

} // namespace kelvora
