#pragma once

#include "kelvora_export.h"

#include "utils/json_read.h"

#include <QString>
#include <optional>

namespace kelvora {

// The AI's answer to one question about a case, as the question request returns it.
struct KELVORA_CORE_EXPORT LegalQuestionAnswerResult {
    qint64 answerId = 0; // the stored AI answer; 0 when the server gave none
    qint64 caseId = 0;
    QString question;              // as the server stored it
    std::optional<QString> answer; // HTML

    // Reads the "data" object of the answer; a missing "caseId" or "question" falls back to
    // what was sent. Throws FormatError when `data` is not an object or a value has the wrong
    // kind ("citations" must be a list when present, though it is not kept).
    static LegalQuestionAnswerResult fromJson(const Json &data, qint64 sentCaseId,
                                              const QString &sentQuestion);
};

} // namespace kelvora
