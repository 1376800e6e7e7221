/*
 * Turns the given cases into reminders in two steps: plan() works out from its arguments alone
 * what is due, what is passed over and when to look next, and check() acts on that. check()
 * records the keys in the store, restarts the timer and then emits the reminders. New cases, a
 * changed setting and the timer all lead to check(), which reads the setting and the shown keys
 * afresh.
 */
#include "services/session_reminders.h"

#include "services/StorageServices/preference_store.h"
#include "services/reminder_setting_service.h"
#include "utils/diagnostics.h"

#include <algorithm>

namespace kelvora {

namespace {

// Remembered reminders of sessions this long past are dropped from the store.
constexpr qint64 keepPastSeconds = 2 * 24 * 3600;

const QString sessionFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ssZ");

// The session moment of a stored key ("id|moment|lead"), invalid when the key cannot be read.
QDateTime sessionOfKey(const QString &key) {
    const QStringList parts = key.split(u'|');
    if (parts.size() != 3)
        return {};
    QDateTime moment = QDateTime::fromString(parts[1], sessionFormat);
    // Labels the parsed time as UTC without shifting it, to match key(), which writes UTC.
    moment.setTimeSpec(Qt::UTC);
    return moment;
}

} // namespace

SessionReminders::SessionReminders(QObject *parent) : QObject(parent) {
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &SessionReminders::check);
    connect(&ReminderSettingService::instance(), &ReminderSettingService::settingChanged, this,
            &SessionReminders::check);
}

void SessionReminders::setClock(Clock clock) {
    _clock = std::move(clock);
}

void SessionReminders::setProjects(QList<ProjectModel> projects) {
    _projects = std::move(projects);
    check();
}

QDateTime SessionReminders::now() const {
    return (_clock ? _clock() : QDateTime::currentDateTimeUtc()).toUTC();
}

QString SessionReminders::key(qint64 caseId, const QDateTime &session, ReminderLead lead) {
    return QString::number(caseId) + u'|' + session.toUTC().toString(sessionFormat) + u'|' +
           SessionSchedule::leadText(lead);
}

SessionReminders::Plan SessionReminders::plan(const QList<ProjectModel> &projects,
                                              ReminderSetting setting, const QDateTime &now,
                                              const QSet<QString> &shown) {
    Plan result;
    const QList<ReminderLead> leads = SessionSchedule::leads(setting);
    // Nothing is marked as passed here, so a reminder missed while there are no leads can still
    // come later.
    if (leads.isEmpty())
        return result;
    QSet<QString> seen;
    for (const ProjectModel &project : projects) {
        const std::optional<QDateTime> session =
            SessionSchedule::sessionInstant(project.nextSessionDate);
        // A session starting exactly now no longer gets a reminder.
        if (!session || *session <= now)
            continue;
        // Leads come longer first, so the last due one is the nearest.
        std::optional<SessionReminder> nearest;
        for (ReminderLead lead : leads) {
            const QString reminderKey = key(project.id, *session, lead);
            if (shown.contains(reminderKey) || seen.contains(reminderKey))
                continue;
            // With a lead of 3600 seconds, a session at 12:00 is due at 11:00, and a check at
            // exactly 11:00 already counts it as due.
            const QDateTime due = session->addSecs(-SessionSchedule::leadSeconds(lead));
            if (due > now) {
                if (!result.nextDue.isValid() || due < result.nextDue)
                    result.nextDue = due;
                continue;
            }
            // When two leads are due, the first is held as nearest until the second replaces it
            // and sends its key to passed. One reminder results, but check() stores both keys.
            if (nearest)
                result.passed << nearest->key;
            nearest = SessionReminder{project, *session, lead, reminderKey};
        }
        if (nearest) {
            seen.insert(nearest->key);
            result.due << *nearest;
        }
    }
    std::sort(
        result.due.begin(), result.due.end(),
        [](const SessionReminder &a, const SessionReminder &b) { return a.session < b.session; });
    return result;
}

QSet<QString> SessionReminders::shownKeys() {
    const QString text = PreferenceStore::instance().getString(storeKey()).value_or(QString());
    // Skipping empty parts makes an empty store give an empty set, not a set holding an empty key.
    const QStringList keys = text.split(u'\n', Qt::SkipEmptyParts);
    return QSet<QString>(keys.begin(), keys.end());
}

void SessionReminders::_storeShown(const QSet<QString> &keys, const QDateTime &now) {
    QStringList kept;
    for (const QString &key : keys) {
        const QDateTime session = sessionOfKey(key);
        // The difference is positive for past sessions: one three days ago gives 259200, above the
        // limit of 172800, and is dropped. Future sessions give a negative number and stay, while
        // unreadable keys are dropped.
        if (session.isValid() && session.secsTo(now) <= keepPastSeconds)
            kept << key;
    }
    // A set has no fixed order, so sorting gives the same text for the same keys.
    kept.sort();
    PreferenceStore::instance().setString(storeKey(), kept.join(u'\n'));
}

void SessionReminders::check() {
    _timer.stop();
    const QDateTime now = this->now();
    const ReminderSetting setting = ReminderSettingService::instance().setting();
    QSet<QString> shown = shownKeys();
    const Plan next = plan(_projects, setting, now, shown);
    if (!next.due.isEmpty() || !next.passed.isEmpty()) {
        for (const SessionReminder &reminder : next.due)
            shown.insert(reminder.key);
        for (const QString &passed : next.passed)
            shown.insert(passed);
        // Stored before any signal goes out, so a listener that causes another check() does not
        // get the same reminders again.
        _storeShown(shown, now);
    }
    _nextDue = next.nextDue;
    if (_nextDue.isValid()) {
        // A reminder two hours away is 7200000 ms off but waits only 600000; the check() that
        // follows finds it not yet due and sets the next step.
        const qint64 wait = std::clamp<qint64>(now.msecsTo(_nextDue), 0, longestWaitMs);
        _timer.start(int(wait));
    }
    // Runs over the local plan, so a listener may call setProjects() without disturbing the loop.
    for (const SessionReminder &reminder : next.due) {
        qCDebug(lcApp) << "Session reminder due for case" << reminder.project.id;
        Q_EMIT reminderDue(reminder);
    }
}

} // namespace kelvora
