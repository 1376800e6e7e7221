/*
 * Writes the sessions of the given projects to an iCalendar file the user picks, and reports the
 * outcome on the calling widget. The save is a coroutine that suspends while the dialog is open,
 * so the widget may be gone when it resumes.
 */
#include "screens/projects/calendar_export.h"

#include "platform/file_picker.h"
#include "services/reminder_setting_service.h"
#include "utils/diagnostics.h"
#include "utils/icalendar_writer.h"
#include "utils/safe_file_name.h"
#include "widgets/general/custom_snack_bar.h"

#include <QPointer>
#include <QWidget>

namespace kelvora {

// The title " a/b " gives "جلسه - a_b.ics" before sanitizing, and a blank title gives "جلسه.ics".
QString CalendarExport::suggestedName(const ProjectModel &project) {
    // A title may hold slashes ("اجاره/فسخ"): they are part of the name, not folders.
    QString title = project.title.trimmed();
    title.replace(u'/', u'_').replace(u'\\', u'_');
    const QString base =
        title.isEmpty() ? QStringLiteral("جلسه") : QStringLiteral("جلسه - ") + title;
    return SafeFileName::sanitize(base + QStringLiteral(".ics"));
}

// The list and the name are taken by value so that the coroutine owns them across the suspension.
QCoro::Task<bool> CalendarExport::saveSessions(QWidget *from, QList<ProjectModel> projects,
                                               QString suggestedName) {
    // Becomes null if the widget is destroyed during the dialog; after the await, messages go
    // through it and not through from.
    QPointer<QWidget> context(from);
    if (ICalendarWriter::sessionCount(projects) == 0) {
        CustomSnackBar::showError(from, noSessionMessage());
        co_return false;
    }
    std::optional<QString> path;
    try {
        // Named, not a temporary in the awaited call: GCC 12 mishandles those in coroutines.
        const QStringList extensions{QStringLiteral("ics")};
        path = co_await FilePicker::instance().pickSaveFile(suggestedName, extensions,
                                                            QStringLiteral("تقویم"));
    } catch (const FilePickerError &error) {
        qCDebug(lcApp) << "Calendar save dialog failed:" << error.code();
        if (context)
            CustomSnackBar::showError(context, failedMessage());
        co_return false;
    }
    // Cancelling ends quietly, without a message.
    if (!path || path->isEmpty())
        co_return false;
    QString error;
    const bool written =
        ICalendarWriter::writeFile(*path, projects, ReminderSettingService::instance().setting(),
                                   QDateTime::currentDateTimeUtc(), &error);
    if (!written)
        qCDebug(lcApp) << "Calendar file not written:" << error;
    // Without the widget only the message is dropped; the result still tells whether the file was
    // written.
    if (context) {
        if (written)
            CustomSnackBar::showSuccess(context, savedMessage());
        else
            CustomSnackBar::showError(context, failedMessage());
    }
    co_return written;
}

} // namespace kelvora
