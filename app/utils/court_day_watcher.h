#pragma once

#include "kelvora_export.h"

#include <QDate>
#include <QObject>
#include <QTimer>

namespace kelvora {

// Tells when the calendar day of the agenda's clock (CourtSessions::now() in
// CourtSessions::zone(), the clock and zone the sessions are grouped by) has turned, so a page
// left open across midnight stops calling yesterday "امروز". A timer waits for the zone's next
// midnight, but never longer than a minute at a time: its clock stands still while the computer
// sleeps and does not follow a changed system clock. Pages also call check() when shown.
class KELVORA_CORE_EXPORT CourtDayWatcher : public QObject {
    Q_OBJECT
public:
    explicit CourtDayWatcher(QObject *parent = nullptr);

    // The day seen at the last look.
    QDate day() const { return _day; }
    // Looks at the clock now: emits dayChanged when the day is another than the last one seen,
    // and sets the timer for the next look.
    void check();
    // How long until the timer looks again, in ms.
    int remainingMs() const { return _timer.remainingTime(); }

    static constexpr int longestWaitMs = 60 * 1000;
    // Past midnight by this much, so the look after the timer falls on the new day.
    static constexpr int pastMidnightMs = 50;
    // A clock stopped just before midnight (in a test, say) is not looked at in a busy loop.
    static constexpr int shortestWaitMs = 250;

Q_SIGNALS:
    void dayChanged(const QDate &day);

private:
    void _arm();

    QTimer _timer;
    QDate _day;
};

} // namespace kelvora
