#pragma once

#include "kelvora_export.h"

#include "models/project_model.h"
#include "utils/jalali_date.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QTimeZone>
#include <functional>
#include <optional>

namespace kelvora {

// One court session of a case: the case's next session date with what a row shows of it. The
// day and time are the wall clock of the agenda's time zone.
struct KELVORA_CORE_EXPORT CourtSession {
    qint64 caseId = 0;
    QString title;
    QString client;
    QString court;
    QString branch;
    QDate day;
    QTime time;
    // The moment itself, for ordering and for "is it still to come".
    qint64 utcMsecs = 0;

    // "۰۹:۳۰".
    QString timeText() const;
    // "دادگاه عمومی • شعبه ۱۲": court and branch as written, of those present.
    QString placeText() const;
};

// The sessions of one day under their heading ("امروز", "فردا", or "شنبه ۱۴۰۵/۰۹/۳۰").
struct KELVORA_CORE_EXPORT SessionDay {
    QDate day;
    QString heading;
    QList<CourtSession> sessions; // by time
};

// What the agenda lists: the days from today on, and the seven days before today.
struct KELVORA_CORE_EXPORT CourtAgenda {
    QList<SessionDay> upcoming;
    QList<SessionDay> past; // oldest first
    QDate today;

    int upcomingCount() const;
    int pastCount() const;
    bool isEmpty() const { return upcoming.isEmpty() && past.isEmpty(); }
};

// From the loaded cases to their court sessions, by the days of the Persian calendar. The clock
// ("now") and the time zone are given, so the grouping does not depend on the machine it runs
// on. A stored date with an offset (or in UTC) is a moment and is shown in the zone's time; one
// without (as the session picker writes it) is already the zone's wall clock.
class KELVORA_CORE_EXPORT CourtSessions {
public:
    CourtSessions() = delete;

    // The clock the screens read: the system's, unless a test set another.
    static QDateTime now();
    static void setClock(std::function<QDateTime()> clock);
    // The zone the screens show sessions in: Asia/Tehran unless a test set another.
    static QTimeZone zone();
    static void setZone(const QTimeZone &zone);

    // Asia/Tehran, or a fixed +03:30 where the zone database lacks it.
    static QTimeZone defaultZone();
    // How far back the past group reaches, in days before today.
    static constexpr int pastDays = 7;

    // Every case that has a session date, in no particular order.
    static QList<CourtSession> fromCases(const QList<ProjectModel> &cases, const QTimeZone &zone);
    // The agenda as of `now`: today's sessions (also those earlier today) and every later day
    // under "upcoming", the seven days before today under "past", older sessions left out.
    static CourtAgenda build(const QList<ProjectModel> &cases, const QDateTime &now,
                             const QTimeZone &zone);
    static CourtAgenda build(QList<CourtSession> sessions, const QDateTime &now,
                             const QTimeZone &zone);

    // The first session at or after `now`.
    static std::optional<CourtSession> nextSession(const QList<CourtSession> &sessions,
                                                   const QDateTime &now);
    // Sessions in the week (Saturday to Friday) that holds `now`'s day in `zone`.
    static int countThisWeek(const QList<CourtSession> &sessions, const QDateTime &now,
                             const QTimeZone &zone);

    // The zone's calendar day of a moment.
    static QDate dayIn(const QDateTime &moment, const QTimeZone &zone);
    // "امروز", "فردا", or the weekday and the Jalali date.
    static QString dayHeading(const QDate &day, const QDate &today);
    // "شنبه ۱۴۰۵/۰۹/۳۰".
    static QString weekdayAndDate(const QDate &day);
    // "شنبه" to "جمعه".
    static QString weekdayName(const QDate &day);
    // The Saturday that starts the week of `day`.
    static QDate weekStart(const QDate &day);
};

} // namespace kelvora
