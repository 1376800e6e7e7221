#pragma once

#include "kelvora_export.h"

#include "models/case_entry_model.h"
#include "utils/json_read.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace kelvora {

// A case with all its timeline entries, as the case detail screen loads it.
struct KELVORA_CORE_EXPORT CaseDetailModel {
    qint64 id = 0;
    QString title;
    std::optional<QString> caseNumber;
    QString status;
    QString priority; // never absent, unlike the case summary
    QDateTime createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> closedAt;
    std::optional<QString> clientName;
    std::optional<QString> courtName;
    std::optional<QString> branch;
    std::optional<QString> judgeName;
    std::optional<QDateTime> nextSessionDate;
    QList<CaseEntryModel> entries; // in server order

    // Entries that are not JSON objects are skipped. "description" must be text when present
    // but is not kept. Throws FormatError when a present value has the wrong kind.
    static CaseDetailModel fromJson(const Json &json);
};

} // namespace kelvora
