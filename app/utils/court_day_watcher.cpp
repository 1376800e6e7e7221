/*
 * Keeps one single-shot timer that compares the zone's current day with the stored one at each
 * look and starts itself again for the next.
 */
#include "utils/court_day_watcher.h"

#include "utils/court_sessions.h"

#include <algorithm>

namespace kelvora {

CourtDayWatcher::CourtDayWatcher(QObject *parent) : QObject(parent) {
    _timer.setSingleShot(true);
    // A coarse timer may fire seconds early and wake once more; the precise one wakes at midnight.
    _timer.setTimerType(Qt::PreciseTimer);
    connect(&_timer, &QTimer::timeout, this, &CourtDayWatcher::check);
    _day = CourtSessions::dayIn(CourtSessions::now(), CourtSessions::zone());
    _arm();
}

void CourtDayWatcher::check() {
    const QDate today = CourtSessions::dayIn(CourtSessions::now(), CourtSessions::zone());
    const bool changed = today != _day;
    _day = today;
    _arm();
    // Emitted last, so a slot that calls day() or check() finds the new day stored and the timer
    // already running.
    if (changed)
        Q_EMIT dayChanged(today);
}

void CourtDayWatcher::_arm() {
    const QTimeZone zone = CourtSessions::zone();
    const QDateTime now = CourtSessions::now();
    const QDateTime midnight =
        QDateTime(CourtSessions::dayIn(now, zone).addDays(1), QTime(0, 0), zone);
    // At 23:59:30 this gives 30050 ms; at noon the clamp cuts it to a minute.
    const qint64 wait = now.msecsTo(midnight) + pastMidnightMs;
    _timer.start(int(std::clamp<qint64>(wait, shortestWaitMs, longestWaitMs)));
}

} // namespace kelvora
