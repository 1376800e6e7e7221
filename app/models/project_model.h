#pragma once

#include "kelvora_export.h"

#include "utils/json_read.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace kelvora {

// The values `ProjectModel::copyWith` changes (designated initializers:
// `project.copyWith({.title = t, .status = s, .updatedAt = now, .branch = b})`). Title, status
// and last change are always taken; the optional fields only when given.
struct KELVORA_CORE_EXPORT ProjectChanges {
    QString title;
    QString status;
    std::optional<QDateTime> updatedAt;
    std::optional<QString> caseNumber;
    std::optional<QString> clientName;
    std::optional<QString> courtName;
    std::optional<QString> branch;
    std::optional<QString> judgeName;
    std::optional<QDateTime> nextSessionDate;
};

// One legal case of the signed-in user, as the case list and the dashboard show it. The wire
// calls it a "case"; the client calls it a project.
struct KELVORA_CORE_EXPORT ProjectModel {
    qint64 id = 0;
    qint64 userId = 0;
    QString title;
    std::optional<QString> caseNumber;
    QString status; // raw, as the server sent it
    std::optional<QString> priority;
    QDateTime createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> closedAt;
    std::optional<QString> clientName;
    std::optional<QString> courtName;
    std::optional<QString> branch;
    std::optional<QString> judgeName;
    std::optional<QDateTime> nextSessionDate;

    // One item of the case list: createdAt falls back to updatedAt, then to the time of
    // reading. Throws FormatError when a present value has the wrong kind.
    static ProjectModel _projectFromJson(const Json &json);
    // One recent case of the dashboard: fewer keys, and createdAt falls back only to the time
    // of reading.
    static ProjectModel _projectFromDashboardJson(const Json &json);

    ProjectModel copyWith(const ProjectChanges &changes) const;
    // All fourteen keys in field order; absent values as null, date-times as ISO 8601 text.
    Json toJson() const;

    // The Persian label of the status.
    QString displayStatus() const;
    // Jalali date of the last change, or of the creation when the case never changed.
    QString lastUpdate() const;
    QString searchLabel() const { return title.trimmed(); }
    // Everything a search may match, lower-cased, as one text.
    QString searchableText() const;
    // "موکل: … • دادگاه: … • قاضی: … • شعبه: …" of the parts that are present.
    QString searchSummary() const;
};

} // namespace kelvora
