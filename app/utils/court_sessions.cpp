/*
 * Turns the next session dates of cases into an agenda grouped by day. Each date is first read as
 * a wall-clock day and time in the given zone plus its UTC moment; build() then drops old days,
 * sorts, splits the list at today and groups each half. Grouping and the week count go by the
 * wall-clock day, while the search for the next session goes by the UTC moment. The clock and the
 * zone behind now() and zone() are held once for the whole process and can be replaced.
 */
#include "utils/court_sessions.h"

#include "utils/jalali_date_utils.h"
#include "utils/persian_digits.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace kelvora {

namespace {

constexpr qint64 msecsPerDay = 24LL * 60 * 60 * 1000;
// QDate's Julian day of 1970-01-01.
constexpr qint64 epochJulianDay = 2440588;
constexpr int tehranOffsetSeconds = 3 * 3600 + 30 * 60;

// C++ division truncates toward zero, which would put moments before 1970 on the wrong day. Here
// -1 ms gives day -1, leaving 86399999 ms as the time of day instead of a negative one.
qint64 floorDiv(qint64 value, qint64 divisor) {
    qint64 quotient = value / divisor;
    if ((value % divisor) != 0 && ((value < 0) != (divisor < 0)))
        --quotient;
    return quotient;
}

// The zone's offset from UTC, looked up once per stretch between two of its transitions: a
// lookup in the zone database costs microseconds, and thousands of sessions fall into a few
// stretches.
class ZoneOffsets {
public:
    explicit ZoneOffsets(const QTimeZone &zone)
        : _zone(zone), _fixed(!zone.hasTransitions()),
          _fixedOffset(_fixed ? zone.offsetFromUtc(QDateTime::currentDateTimeUtc()) : 0) {}

    int offsetAt(qint64 utcMsecs) {
        if (_fixed)
            return _fixedOffset;
        // The stretch that answered last is tried before the search through the others.
        if (_last < _spans.size() && _spans[_last].contains(utcMsecs))
            return _spans[_last].offset;
        for (size_t i = 0; i < _spans.size(); ++i) {
            if (_spans[i].contains(utcMsecs)) {
                _last = i;
                return _spans[i].offset;
            }
        }
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(utcMsecs, Qt::UTC);
        // The limits stay where the zone has no transition on that side, leaving the stretch open
        // there. The millisecond added for the previous transition makes one that falls exactly on
        // this moment count as the opening one, in line with the inclusive `from`.
        Span span{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                  _zone.offsetFromUtc(at)};
        // The transition at or before the moment opens the stretch; the next one closes it.
        const QTimeZone::OffsetData previous = _zone.previousTransition(at.addMSecs(1));
        if (previous.atUtc.isValid())
            span.from = previous.atUtc.toMSecsSinceEpoch();
        const QTimeZone::OffsetData next = _zone.nextTransition(at);
        if (next.atUtc.isValid())
            span.to = next.atUtc.toMSecsSinceEpoch();
        _spans.push_back(span);
        _last = _spans.size() - 1;
        return span.offset;
    }

private:
    struct Span {
        qint64 from; // inclusive
        qint64 to;   // exclusive
        int offset;
        bool contains(qint64 msecs) const { return msecs >= from && msecs < to; }
    };

    QTimeZone _zone;
    // Must stay declared before _fixedOffset, whose initialiser reads it: members are initialised
    // in declaration order.
    bool _fixed;
    int _fixedOffset;
    std::vector<Span> _spans;
    size_t _last = 0;
};

// For 0 to 99 only: 7 gives "07", while from 100 on the first character would no longer be a
// digit.
QString twoDigits(int value) {
    const QChar digits[2] = {QChar(u'0' + value / 10), QChar(u'0' + value % 10)};
    return QString(digits, 2);
}

QString jalaliText(const QDate &day) {
    const JalaliDate jalali = JalaliDateUtils::gregorianToJalali(day);
    return PersianDigits::of(QString::number(jalali.year()) + u'/' + twoDigits(jalali.month()) +
                             u'/' + twoDigits(jalali.day()));
}

// Day and time of the zone's wall clock at a moment, and the moment itself.
struct WallTime {
    QDate day;
    QTime time;
    qint64 utcMsecs;
};

// Gives nothing for an invalid date. Both branches fill the same three fields, one starting from
// the wall clock and the other from the UTC moment.
std::optional<WallTime> wallTime(const QDateTime &value, ZoneOffsets &offsets) {
    if (!value.isValid())
        return std::nullopt;
    if (value.timeSpec() == Qt::LocalTime) {
        // Written without an offset: the fields are the zone's wall clock already.
        const QDate day = value.date();
        const QTime time = value.time();
        // The wall clock counted as if it were UTC. The computer's own zone plays no part, since
        // only the date and time fields are used.
        const qint64 wall =
            (day.toJulianDay() - epochJulianDay) * msecsPerDay + time.msecsSinceStartOfDay();
        // The offset depends on the UTC moment, which itself needs the offset, so it is looked up
        // twice. Take a zone going from +1 to +2 hours at 01:00 UTC and a wall time of 01:30: the
        // guess is +2, which leads back to 23:30 UTC, where the offset is +1, and the result is
        // 00:30 UTC.
        const int guess = offsets.offsetAt(wall);
        const int offset = offsets.offsetAt(wall - qint64(guess) * 1000);
        return WallTime{day, time, wall - qint64(offset) * 1000};
    }
    const qint64 utc = value.toMSecsSinceEpoch();
    // With an offset of 12600 seconds, 21:00 UTC becomes 00:30 of the next day.
    const qint64 wall = utc + qint64(offsets.offsetAt(utc)) * 1000;
    const qint64 days = floorDiv(wall, msecsPerDay);
    return WallTime{QDate::fromJulianDay(days + epochJulianDay),
                    QTime::fromMSecsSinceStartOfDay(int(wall - days * msecsPerDay)), utc};
}

// The day comes first because build() splits and groups the sorted list by day. The case id
// settles ties, as std::sort does not keep the order of equal elements.
bool earlier(const CourtSession &a, const CourtSession &b) {
    if (a.day != b.day)
        return a.day < b.day;
    if (a.time != b.time)
        return a.time < b.time;
    return a.caseId < b.caseId;
}

// Consecutive sessions of one day into one group each.
QList<SessionDay> groupByDay(QList<CourtSession>::const_iterator begin,
                             QList<CourtSession>::const_iterator end, const QDate &today) {
    // Only the last group is compared, so the range must be sorted by day; otherwise one day could
    // get several groups. An empty range gives no groups.
    QList<SessionDay> days;
    for (auto it = begin; it != end; ++it) {
        if (days.isEmpty() || days.back().day != it->day)
            days.append(SessionDay{it->day, CourtSessions::dayHeading(it->day, today), {}});
        days.back().sessions.append(*it);
    }
    return days;
}

int countIn(const QList<SessionDay> &days) {
    int count = 0;
    for (const SessionDay &day : days)
        count += int(day.sessions.size());
    return count;
}

// Held inside a function so it exists at first use, whatever the order in which static objects are
// set up. An empty function means the system clock.
std::function<QDateTime()> &clock() {
    static std::function<QDateTime()> value;
    return value;
}

std::optional<QTimeZone> &shownZone() {
    static std::optional<QTimeZone> value;
    return value;
}

} // namespace

QDateTime CourtSessions::now() {
    return clock() ? clock()() : QDateTime::currentDateTimeUtc();
}

void CourtSessions::setClock(std::function<QDateTime()> value) {
    clock() = std::move(value);
}

// The default is worked out at the first call and kept until setZone() replaces it.
QTimeZone CourtSessions::zone() {
    if (!shownZone())
        shownZone() = defaultZone();
    return *shownZone();
}

void CourtSessions::setZone(const QTimeZone &value) {
    shownZone() = value;
}

QString CourtSession::timeText() const {
    return PersianDigits::of(twoDigits(time.hour()) + u':' + twoDigits(time.minute()));
}

QString CourtSession::placeText() const {
    QStringList parts;
    // Empty parts are left out, so the separator appears only between two texts.
    if (!court.isEmpty())
        parts.append(court);
    if (!branch.isEmpty())
        parts.append(PersianDigits::of(branch)); // "شعبه 12" as typed reads "شعبه ۱۲"
    return parts.join(QStringLiteral(" • "));
}

int CourtAgenda::upcomingCount() const {
    return countIn(upcoming);
}

int CourtAgenda::pastCount() const {
    return countIn(past);
}

QTimeZone CourtSessions::defaultZone() {
    const QTimeZone tehran(QByteArrayLiteral("Asia/Tehran"));
    // Without Tehran in the zone database, a fixed offset of 12600 seconds (+03:30) stands in.
    return tehran.isValid() ? tehran : QTimeZone(tehranOffsetSeconds);
}

QList<CourtSession> CourtSessions::fromCases(const QList<ProjectModel> &cases,
                                             const QTimeZone &zone) {
    QList<CourtSession> sessions;
    // Shared by the whole loop, so a stretch looked up for one case serves the later ones.
    ZoneOffsets offsets(zone);
    for (const ProjectModel &project : cases) {
        if (!project.nextSessionDate)
            continue;
        const std::optional<WallTime> when = wallTime(*project.nextSessionDate, offsets);
        if (!when)
            continue;
        CourtSession session;
        session.caseId = project.id;
        session.title = project.title.trimmed();
        session.client = project.clientName.value_or(QString()).trimmed();
        session.court = project.courtName.value_or(QString()).trimmed();
        session.branch = project.branch.value_or(QString()).trimmed();
        session.day = when->day;
        session.time = when->time;
        session.utcMsecs = when->utcMsecs;
        sessions.append(std::move(session));
    }
    return sessions;
}

CourtAgenda CourtSessions::build(const QList<ProjectModel> &cases, const QDateTime &now,
                                 const QTimeZone &zone) {
    return build(fromCases(cases, zone), now, zone);
}

CourtAgenda CourtSessions::build(QList<CourtSession> sessions, const QDateTime &now,
                                 const QTimeZone &zone) {
    CourtAgenda agenda;
    agenda.today = dayIn(now, zone);
    // A session on this very day is kept; only earlier ones are dropped.
    const QDate pastFrom = agenda.today.addDays(-pastDays);
    sessions.removeIf([&](const CourtSession &session) { return session.day < pastFrom; });
    std::sort(sessions.begin(), sessions.end(), earlier);
    // The split is by day, not by hour: a session held this morning still counts as upcoming until
    // the day turns.
    const auto firstUpcoming =
        std::find_if(sessions.cbegin(), sessions.cend(),
                     [&](const CourtSession &session) { return session.day >= agenda.today; });
    agenda.past = groupByDay(sessions.cbegin(), firstUpcoming, agenda.today);
    agenda.upcoming = groupByDay(firstUpcoming, sessions.cend(), agenda.today);
    return agenda;
}

// Needs no sorted list. A session starting exactly now still qualifies, and of two at the same
// moment the lower case id wins.
std::optional<CourtSession> CourtSessions::nextSession(const QList<CourtSession> &sessions,
                                                       const QDateTime &now) {
    const qint64 nowMsecs = now.toMSecsSinceEpoch();
    const CourtSession *best = nullptr;
    for (const CourtSession &session : sessions) {
        if (session.utcMsecs < nowMsecs)
            continue;
        if (!best || session.utcMsecs < best->utcMsecs ||
            (session.utcMsecs == best->utcMsecs && session.caseId < best->caseId))
            best = &session;
    }
    return best ? std::optional<CourtSession>(*best) : std::nullopt;
}

int CourtSessions::countThisWeek(const QList<CourtSession> &sessions, const QDateTime &now,
                                 const QTimeZone &zone) {
    const QDate start = weekStart(dayIn(now, zone));
    // Exclusive, so the next Saturday is not counted. Sessions already held earlier in the week
    // are.
    const QDate end = start.addDays(7);
    return int(std::count_if(sessions.cbegin(), sessions.cend(),
                             [&](const CourtSession &s) { return s.day >= start && s.day < end; }));
}

QDate CourtSessions::dayIn(const QDateTime &moment, const QTimeZone &zone) {
    return moment.toTimeZone(zone).date();
}

QString CourtSessions::dayHeading(const QDate &day, const QDate &today) {
    if (day == today)
        return QStringLiteral("امروز");
    if (day == today.addDays(1))
        return QStringLiteral("فردا");
    return weekdayAndDate(day);
}

QString CourtSessions::weekdayAndDate(const QDate &day) {
    return weekdayName(day) + u' ' + jalaliText(day);
}

QString CourtSessions::weekdayName(const QDate &day) {
    // QDate counts Monday as 1 and Sunday as 7.
    static const QString names[7] = {
        QStringLiteral("دوشنبه"),   QStringLiteral("سه‌شنبه"),
        QStringLiteral("چهارشنبه"), QStringLiteral("پنجشنبه"),
        QStringLiteral("جمعه"),     QStringLiteral("شنبه"),
        QStringLiteral("یکشنبه"),
    };
    // An invalid date has weekday 0 and gets an empty name.
    const int weekday = day.dayOfWeek();
    return weekday >= 1 && weekday <= 7 ? names[weekday - 1] : QString();
}

// Saturday gives (6 + 1) % 7 = 0 and stays put, Sunday (7 + 1) % 7 = 1 goes back one day, and
// Friday (5 + 1) % 7 = 6 goes back six.
QDate CourtSessions::weekStart(const QDate &day) {
    // Saturday is 6: days since the last Saturday.
    return day.addDays(-((day.dayOfWeek() + 1) % 7));
}

} // namespace kelvora
