#pragma once

#include "kelvora_export.h"

#include "utils/json_read.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace kelvora {

// One entry of a case's timeline: a note, a question, an answer, a brief or a file event.
struct KELVORA_CORE_EXPORT CaseEntryModel {
    qint64 id = 0;
    qint64 caseId = 0;
    int entryTypeId = 0; // see CaseEntryTypeCatalog
    std::optional<QString> title;
    QString content;
    QDateTime createdAt;
    bool isDeleted = false;
    std::optional<qint64> aiAnswerId;
    std::optional<QString> aiAnswerQuestion; // the question an AI answer belongs to
    std::optional<QString> sourceFileName;   // the case file the entry was drawn from

    // createdAt falls back to the time of reading when missing or unparsable. Throws
    // FormatError when a present value has the wrong kind.
    static CaseEntryModel fromJson(const Json &json);
};

} // namespace kelvora
