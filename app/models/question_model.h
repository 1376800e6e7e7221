#pragma once

#include "kelvora_export.h"

#include "utils/json_read.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace kelvora {

// A question or brief request about a case, with its answer when one is known. Built from
// case entries by the case detail screen and from AI results by the ask-question screen.
struct KELVORA_CORE_EXPORT QuestionModel {
    static inline const QString answered = QStringLiteral("Answered");
    static inline const QString pending = QStringLiteral("Pending");
    // The one answer source the client writes: the assistant itself.
    static inline const QString assistantSource = QStringLiteral("کلورا");

    qint64 id = 0;
    qint64 caseId = 0;
    int entryTypeId = 0; // 1 for a question, 8 for a brief request
    std::optional<qint64> aiAnswerId;
    QString question;
    std::optional<QString> answer; // HTML
    std::optional<QString> answerSource;
    QString status; // `answered` or `pending`
    QDateTime createdAt;
    std::optional<QDateTime> answeredAt;
    std::optional<qint64> answeredByUserId;

    // All eleven keys in field order; absent values as null, date-times as ISO 8601 text.
    Json toJson() const;
};

} // namespace kelvora
