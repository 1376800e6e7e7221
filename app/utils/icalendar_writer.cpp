#include "utils/icalendar_writer.h"

#include "utils/jalali_date_utils.h"

#include <QSaveFile>
#include <algorithm>

namespace kelvora {

namespace {

constexpr int maxLineOctets = 75;

QString trimmedOf(const std::optional<QString> &value) {
    return value ? value->trimmed() : QString();
}

struct Event {
    const ProjectModel *project;
    QDateTime session;
};

QList<Event> eventsOf(const QList<ProjectModel> &projects) {
    QList<Event> events;
    for (const ProjectModel &project : projects)
        if (const auto session = SessionSchedule::sessionInstant(project.nextSessionDate))
            events.append({&project, *session});
    std::stable_sort(events.begin(), events.end(),
                     [](const Event &a, const Event &b) { return a.session < b.session; });
    return events;
}

QString trigger(ReminderLead lead) {
    return lead == ReminderLead::dayBefore ? QStringLiteral("-P1D") : QStringLiteral("-PT2H");
}

} // namespace

QString ICalendarWriter::escapeText(const QString &text) {
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' || c == u';' || c == u',') {
            escaped += u'\\';
            escaped += c;
        } else if (c == u'\r') {
            // CRLF and a lone CR are one line break.
            escaped += QStringLiteral("\\n");
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            escaped += QStringLiteral("\\n");
        } else if (c.unicode() < 0x20 && c != u'\t') {
            // Other control characters are not allowed in a TEXT value.
            continue;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QByteArray ICalendarWriter::foldLine(const QString &line) {
    const QByteArray bytes = line.toUtf8();
    QByteArray folded;
    folded.reserve(bytes.size() + bytes.size() / 70 * 3 + 2);
    qsizetype start = 0;
    int limit = maxLineOctets;
    while (bytes.size() - start > limit) {
        qsizetype end = start + limit;
        // Back up to the first byte of a UTF-8 sequence.
        while (end > start && (uchar(bytes[end]) & 0xC0) == 0x80)
            --end;
        folded += bytes.mid(start, end - start);
        folded += "\r\n ";
        start = end;
        limit = maxLineOctets - 1; // the leading blank counts
    }
    folded += bytes.mid(start);
    folded += "\r\n";
    return folded;
}

QString ICalendarWriter::utcText(const QDateTime &moment) {
    return moment.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

QString ICalendarWriter::uid(qint64 caseId, const QDateTime &session) {
    return QStringLiteral("case-%1-%2@kelvora").arg(caseId).arg(utcText(session));
}

int ICalendarWriter::sessionCount(const QList<ProjectModel> &projects) {
    return int(eventsOf(projects).size());
}

QByteArray ICalendarWriter::document(const QList<ProjectModel> &projects, ReminderSetting alarms,
                                     const QDateTime &stamp) {
    QByteArray out;
    const auto line = [&out](const QString &name, const QString &value) {
        out += foldLine(name + u':' + value);
    };
    line(QStringLiteral("BEGIN"), QStringLiteral("VCALENDAR"));
    line(QStringLiteral("VERSION"), QStringLiteral("2.0"));
    line(QStringLiteral("PRODID"), QStringLiteral("-//Kelvora//Court sessions//FA"));
    line(QStringLiteral("CALSCALE"), QStringLiteral("GREGORIAN"));
    line(QStringLiteral("METHOD"), QStringLiteral("PUBLISH"));
    const QString stampText = utcText(stamp);
    for (const Event &event : eventsOf(projects)) {
        const ProjectModel &project = *event.project;
        const QString title = project.title.trimmed();
        line(QStringLiteral("BEGIN"), QStringLiteral("VEVENT"));
        line(QStringLiteral("UID"), uid(project.id, event.session));
        line(QStringLiteral("DTSTAMP"), stampText);
        line(QStringLiteral("DTSTART"), utcText(event.session));
        line(QStringLiteral("DTEND"), utcText(event.session.addSecs(eventSeconds)));
        line(QStringLiteral("SUMMARY"), escapeText(title));
        QStringList place;
        if (const QString court = trimmedOf(project.courtName); !court.isEmpty())
            place << court;
        if (const QString branch = trimmedOf(project.branch); !branch.isEmpty())
            place << branch;
        if (!place.isEmpty())
            line(QStringLiteral("LOCATION"), escapeText(place.join(QStringLiteral("، "))));
        const QDateTime court = SessionSchedule::onCourtClock(event.session);
        QString description = QStringLiteral("تاریخ جلسه: ") + JalaliDateUtils::formatDate(court) +
                              QStringLiteral(" ساعت ") +
                              SessionSchedule::courtTimeText(event.session);
        if (const QString client = trimmedOf(project.clientName); !client.isEmpty())
            description += QStringLiteral("\nموکل: ") + client;
        line(QStringLiteral("DESCRIPTION"), escapeText(description));
        for (ReminderLead lead : SessionSchedule::leads(alarms)) {
            line(QStringLiteral("BEGIN"), QStringLiteral("VALARM"));
            line(QStringLiteral("ACTION"), QStringLiteral("DISPLAY"));
            line(QStringLiteral("TRIGGER"), trigger(lead));
            line(QStringLiteral("DESCRIPTION"),
                 escapeText(QStringLiteral("یادآوری جلسه: ") + title));
            line(QStringLiteral("END"), QStringLiteral("VALARM"));
        }
        line(QStringLiteral("END"), QStringLiteral("VEVENT"));
    }
    line(QStringLiteral("END"), QStringLiteral("VCALENDAR"));
    return out;
}

bool ICalendarWriter::writeFile(const QString &path, const QList<ProjectModel> &projects,
                                ReminderSetting alarms, const QDateTime &stamp, QString *error) {
    QSaveFile file(path);
    const QByteArray bytes = document(projects, alarms, stamp);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written && error)
        *error = file.errorString();
    return written;
}

} // namespace kelvora
