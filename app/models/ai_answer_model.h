#pragma once

#include "kelvora_export.h"

#include "utils/json_read.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace kelvora {

// A stored AI answer to a question of a case.
struct KELVORA_CORE_EXPORT AiAnswerModel {
    qint64 id = 0;
    qint64 caseId = 0;
    qint64 questionEntryId = 0; // the case entry of the question
    QString question;
    QString answer;                   // HTML
    std::optional<QString> citations; // text form of whatever the server sent
    std::optional<double> confidenceScore;
    std::optional<QString> modelVersion; // text form
    std::optional<qint64> processingTimeMs;
    std::optional<bool> isHelpful;
    QDateTime createdAt; // the time of reading when missing or unparsable

    // Throws FormatError when `json` is not an object or a present value has the wrong kind
    // (an id given as text, a truth value given as a number, ...).
    static AiAnswerModel fromJson(const Json &json);
};

} // namespace kelvora
