#pragma once

#include "kelvora_export.h"

#include "services/session_reminders.h"

#include <QList>
#include <QObject>
#include <QTimer>

namespace kelvora {

class ReminderTray;

// Shows the due session reminders as tray messages (case title, court and time) and opens the
// case when the user clicks one. The tray icon is there only while a shown reminder waits for
// the user: clicking it, or the start of every waiting session, takes it away. Without a tray
// on the platform nothing is shown.
class KELVORA_APP_EXPORT SessionReminderNotifier : public QObject {
    Q_OBJECT
public:
    // Takes `tray` as a child.
    explicit SessionReminderNotifier(ReminderTray *tray, QObject *parent = nullptr);

    SessionReminders &reminders() { return _reminders; }
    // The cases whose sessions are reminded (the loaded case list; empty once signed out). A
    // shown reminder of a case no longer in the list goes with its icon: a click on it must not
    // open that case in another user's shell.
    void setProjects(QList<ProjectModel> projects);
    const QList<SessionReminder> &pending() const { return _pending; }
    // Lets go of the reminders whose sessions have begun, and of the icon with the last one.
    // A timer calls it at the earliest session; tests call it after moving their clock.
    void dropLapsed();

    // The program's notifier, or null before the entry installs it.
    static SessionReminderNotifier *instance();
    static void setInstance(SessionReminderNotifier *notifier);

    static QString messageTitle(const SessionReminder &reminder);
    // "فردا ساعت ۰۹:۳۰" (or "امروز", or the Jalali date), then the court and branch.
    static QString messageBody(const SessionReminder &reminder, const QDateTime &now);

    // Brings the window forward and opens the case beside the case list, as choosing it there
    // does. False when no signed-in shell is shown.
    static bool openCase(const ProjectModel &project);

private:
    void _show(const SessionReminder &reminder);
    void _openLast();
    void _armLapse();

    ReminderTray *_tray;
    SessionReminders _reminders;
    QList<SessionReminder> _pending;
    QTimer _lapse;
};

} // namespace kelvora
