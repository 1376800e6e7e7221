#include "screens/home/session_reminder_notifier.h"

#include "platform/reminder_tray.h"
#include "screens/home/home_screen.h"
#include "screens/projects/project_pages.h"
#include "utils/diagnostics.h"
#include "utils/jalali_date_utils.h"
#include "widgets/general/navigator.h"

#include <QPointer>
#include <QSet>
#include <algorithm>

namespace kelvora {

namespace {

QPointer<SessionReminderNotifier> &installed() {
    static QPointer<SessionReminderNotifier> notifier;
    return notifier;
}

QString trimmedOf(const std::optional<QString> &value) {
    return value ? value->trimmed() : QString();
}

} // namespace

SessionReminderNotifier::SessionReminderNotifier(ReminderTray *tray, QObject *parent)
    : QObject(parent), _tray(tray) {
    _tray->setParent(this);
    _lapse.setSingleShot(true);
    connect(&_reminders, &SessionReminders::reminderDue, this, &SessionReminderNotifier::_show);
    connect(_tray, &ReminderTray::messageClicked, this, &SessionReminderNotifier::_openLast);
    connect(_tray, &ReminderTray::iconActivated, this, &SessionReminderNotifier::_openLast);
    connect(&_lapse, &QTimer::timeout, this, &SessionReminderNotifier::dropLapsed);
}

SessionReminderNotifier *SessionReminderNotifier::instance() {
    return installed().data();
}

void SessionReminderNotifier::setInstance(SessionReminderNotifier *notifier) {
    installed() = notifier;
}

QString SessionReminderNotifier::messageTitle(const SessionReminder &reminder) {
    return QStringLiteral("یادآوری جلسه: ") + reminder.project.title.trimmed();
}

QString SessionReminderNotifier::messageBody(const SessionReminder &reminder,
                                             const QDateTime &now) {
    const QDate today = SessionSchedule::onCourtClock(now).date();
    const QDateTime court = SessionSchedule::onCourtClock(reminder.session);
    QString day;
    if (court.date() == today)
        day = QStringLiteral("امروز");
    else if (court.date() == today.addDays(1))
        day = QStringLiteral("فردا");
    else
        day = JalaliDateUtils::formatDate(court);
    QString body =
        day + QStringLiteral(" ساعت ") + SessionSchedule::courtTimeText(reminder.session);
    QStringList place;
    if (const QString name = trimmedOf(reminder.project.courtName); !name.isEmpty())
        place << name;
    if (const QString branch = trimmedOf(reminder.project.branch); !branch.isEmpty())
        place << branch;
    if (!place.isEmpty())
        body += u'\n' + place.join(QStringLiteral("، "));
    return body;
}

void SessionReminderNotifier::setProjects(QList<ProjectModel> projects) {
    QSet<qint64> listed;
    for (const ProjectModel &project : projects)
        listed.insert(project.id);
    const qsizetype removed = _pending.removeIf([&listed](const SessionReminder &reminder) {
        return !listed.contains(reminder.project.id);
    });
    if (removed > 0 && _pending.isEmpty()) {
        _lapse.stop();
        _tray->hideIcon();
    }
    _reminders.setProjects(std::move(projects));
}

void SessionReminderNotifier::_show(const SessionReminder &reminder) {
    if (!_tray->isAvailable()) {
        qCDebug(lcApp) << "No system tray for the session reminder of case" << reminder.project.id;
        return;
    }
    _pending.append(reminder);
    _tray->showIcon(QStringLiteral("یادآوری جلسه"));
    _tray->showMessage(messageTitle(reminder), messageBody(reminder, _reminders.now()));
    _armLapse();
}

void SessionReminderNotifier::_openLast() {
    if (_pending.isEmpty())
        return;
    const ProjectModel project = _pending.last().project;
    _pending.clear();
    _lapse.stop();
    _tray->hideIcon();
    if (!openCase(project))
        qCDebug(lcApp) << "Session reminder clicked with no signed-in shell shown";
}

void SessionReminderNotifier::dropLapsed() {
    const QDateTime now = _reminders.now();
    _pending.removeIf([&now](const SessionReminder &reminder) { return reminder.session <= now; });
    if (_pending.isEmpty()) {
        _tray->hideIcon();
        return;
    }
    _armLapse();
}

void SessionReminderNotifier::_armLapse() {
    // The icon goes once the earliest waiting session has begun (and the rest with theirs).
    const auto earliest = std::min_element(
        _pending.begin(), _pending.end(),
        [](const SessionReminder &a, const SessionReminder &b) { return a.session < b.session; });
    if (earliest == _pending.end())
        return;
    _lapse.start(int(std::clamp<qint64>(_reminders.now().msecsTo(earliest->session), 0,
                                        SessionReminders::longestWaitMs)));
}

bool SessionReminderNotifier::openCase(const ProjectModel &project) {
    HomeScreen *home = homeKey.currentState();
    if (!home)
        return false;
    QWidget *window = home->window();
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
    home->showTab(HomeScreen::cases);
    QWidget *list = home->section(HomeScreen::cases);
    if (!list)
        return false;
    ProjectPages::openProject(list, project);
    return true;
}

} // namespace kelvora
