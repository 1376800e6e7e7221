#pragma once

#include "kelvora_export.h"

#include "models/project_model.h"
#include "utils/session_schedule.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>

namespace kelvora {

// One reminder of a court session that is due.
struct KELVORA_CORE_EXPORT SessionReminder {
    ProjectModel project;
    QDateTime session; // UTC
    ReminderLead lead = ReminderLead::dayBefore;
    QString key;
};

// Decides which session reminders are due and when to look again, for the cases it is given
// and the reminder setting. Each session and lead time is reminded once, also across runs of
// the program: shown reminders are remembered in the preference store under a key made of the
// case, the session's moment and the lead time, so a session moved to another date is a new
// session and the old one is never reminded. One timer waits for the next due reminder.
//
// A reminder whose time passed while the program was closed (or the setting was off) is shown
// late only while its session is still ahead; when several lead times of one session are due
// at once, only the nearest one is shown and the earlier ones count as shown.
class KELVORA_CORE_EXPORT SessionReminders : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit SessionReminders(QObject *parent = nullptr);

    // The time source (the system clock unless a test puts in its own).
    void setClock(Clock clock);
    // The cases whose next sessions are reminded; looks at once.
    void setProjects(QList<ProjectModel> projects);
    const QList<ProjectModel> &projects() const { return _projects; }

    // Shows what is due now and sets the timer to the next due reminder. The timer, the
    // setting and setProjects call it; tests call it after moving their clock.
    void check();
    // When the timer looks again (UTC), or invalid when nothing is waiting.
    QDateTime nextDue() const { return _nextDue; }
    bool timerActive() const { return _timer.isActive(); }
    // The present moment of the clock, in UTC.
    QDateTime now() const;

    struct Plan {
        QList<SessionReminder> due;
        QStringList passed; // due lead times a nearer one of the same session replaces
        QDateTime nextDue;  // invalid when nothing is waiting
    };
    static Plan plan(const QList<ProjectModel> &projects, ReminderSetting setting,
                     const QDateTime &now, const QSet<QString> &shown);
    static QString key(qint64 caseId, const QDateTime &session, ReminderLead lead);

    // Keys of the shown reminders, as stored.
    static QSet<QString> shownKeys();
    static QString storeKey() { return QStringLiteral("session_reminders_shown"); }
    // The longest the timer waits before looking again. The timer's clock stands still while
    // the computer sleeps and does not follow a changed system clock, so a far due time is
    // approached in steps: a reminder is at most this late after waking.
    static constexpr qint64 longestWaitMs = 10 * 60 * 1000;

Q_SIGNALS:
    void reminderDue(const kelvora::SessionReminder &reminder);

private:
    static void _storeShown(const QSet<QString> &keys, const QDateTime &now);

    Clock _clock;
    QList<ProjectModel> _projects;
    QTimer _timer;
    QDateTime _nextDue;
};

} // namespace kelvora
