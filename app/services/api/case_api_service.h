#pragma once

#include "kelvora_export.h"

#include "models/case_detail_model.h"
#include "models/create_case_result.h"
#include "models/project_model.h"
#include "services/api/api_service_base.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace kelvora {

// Every request the client makes about cases and their entries ("/case", "/caseentry").
// Stateless: each screen makes its own instance. Failures are raised as errors (StateError
// with the server's message or the operation's default text, or a transport or format error).
class KELVORA_CORE_EXPORT CaseApiService : public ApiServiceBase {
public:
    // Size of one page of the case list.
    static constexpr int projectsPageSize = 2000;

    // All cases of the user, in server order. Asks for pages of `projectsPageSize` and, while
    // a page comes back full, for the next one, so no case is ever left out.
    QCoro::Task<QList<ProjectModel>> getProjects();
    // The case with its entries; none when the server does not know the case (404).
    QCoro::Task<std::optional<CaseDetailModel>> getCaseDetail(qint64 caseId);
    // `title` is sent as given (callers trim it); `description` only when it is not blank.
    QCoro::Task<CreateCaseResult> createProjectV2(QString title, QString description);
    // Sends the whole editable record; true when the server answers `true`.
    QCoro::Task<bool> updateProject(qint64 caseId, QString title, std::optional<QString> caseNumber,
                                    QString status, std::optional<QString> clientName,
                                    std::optional<QString> courtName, std::optional<QString> branch,
                                    std::optional<QString> judgeName,
                                    std::optional<QDateTime> nextSessionDate);
    // A new note of type `entryTypeId`; gives the new entry's id.
    QCoro::Task<qint64> createNote(qint64 caseId, QString content, int entryTypeId);
    // True when the server answers `true` or an object with an "id".
    QCoro::Task<bool> updateNote(qint64 entryId, QString content,
                                 std::optional<QString> title = std::nullopt);

    // The status as the server expects it: "New", "InProgress", "Closed", or else the trimmed
    // text as the user gave it.
    static QString _wireStatus(const QString &status);
    // A session date as the server expects it: local values without an offset, UTC values
    // moved to Tehran time (fixed +03:30, no daylight saving) and marked "+03:30".
    static std::optional<QString> _sessionDateForApi(const std::optional<QDateTime> &date);
};

} // namespace kelvora
