#pragma once

#include "kelvora_export.h"

#include "models/project_model.h"
#include "utils/session_schedule.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace kelvora {

// The court sessions of cases as an iCalendar file (RFC 5545) that calendar programs import:
// one event per case with a session, an hour long, titled with the case, placed at its court
// and branch, described with the Jalali date and the client, with one alarm per lead time of
// the reminder setting. The same case and session always get the same UID, so importing the
// file again updates the event instead of adding a second one.
class KELVORA_CORE_EXPORT ICalendarWriter {
public:
    ICalendarWriter() = delete;

    // The whole file: CRLF line ends, lines folded at 75 octets. Cases without a session are
    // left out; events follow the sessions' order. `stamp` is the DTSTAMP of every event.
    static QByteArray document(const QList<ProjectModel> &projects, ReminderSetting alarms,
                               const QDateTime &stamp);
    // Writes the document to `path` through a temporary file renamed over it once complete,
    // so a failed write leaves no half file. False (and `error` set) on failure.
    static bool writeFile(const QString &path, const QList<ProjectModel> &projects,
                          ReminderSetting alarms, const QDateTime &stamp, QString *error = nullptr);

    // How many of `projects` have a session the file would hold.
    static int sessionCount(const QList<ProjectModel> &projects);

    // The parts of the format, exposed for tests.
    static QString escapeText(const QString &text);
    // One content line as bytes with CRLF, folded so that no line passes 75 octets (a UTF-8
    // sequence is never split).
    static QByteArray foldLine(const QString &line);
    static QString uid(qint64 caseId, const QDateTime &session);
    // "20240420T060000Z"
    static QString utcText(const QDateTime &moment);
    static constexpr qint64 eventSeconds = 3600;
};

} // namespace kelvora
