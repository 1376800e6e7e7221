#pragma once

#include "kelvora_export.h"

#include "models/project_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class QWidget;

namespace kelvora {

// "افزودن به تقویم": the court sessions of cases saved as an iCalendar file where the user
// chooses with the platform's save dialog, with the alarms of the reminder setting. The case
// overview saves its own case; the agenda saves every listed case.
class KELVORA_APP_EXPORT CalendarExport {
public:
    CalendarExport() = delete;

    // Asks where to save, writes the file and tells the result with a snack bar on `from`.
    // True once the file is written; false when cancelled, when there is no session, or when
    // the file cannot be written.
    static QCoro::Task<bool> saveSessions(QWidget *from, QList<ProjectModel> projects,
                                          QString suggestedName);
    // "جلسه - <case title>.ics" (safe as a file name).
    static QString suggestedName(const ProjectModel &project);
    static QString agendaSuggestedName() { return QStringLiteral("جلسات دادگاه.ics"); }

    static QString actionText() { return QStringLiteral("افزودن به تقویم"); }
    static QString savedMessage() { return QStringLiteral("فایل تقویم ذخیره شد"); }
    static QString noSessionMessage() {
        return QStringLiteral(
            "تاریخ جلسه‌ای برای افزودن به تقویم ثبت نشده است");
    }
    static QString failedMessage() {
        return QStringLiteral("فایل تقویم ذخیره نشد. پوشهٔ دیگری را انتخاب کنید و دوباره "
                              "تلاش کنید.");
    }
};

} // namespace kelvora
