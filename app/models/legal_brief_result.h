#pragma once

#include "kelvora_export.h"

#include "utils/json_read.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kelvora {

// The outcome of one brief request: either the brief the AI wrote, or the server asking for
// more detail before it can write one.
struct KELVORA_CORE_EXPORT LegalBriefResult {
    static inline const QString needsMoreInformationStatus = QStringLiteral("needsMoreInformation");

    QString status; // "error" when the server sent none
    qint64 caseId = 0;
    qint64 entryId = 0;             // the case entry holding the brief; 0 when absent
    qint64 answerId = 0;            // the stored AI answer; 0 when absent
    QString request;                // the user's request as the server stored it
    std::optional<QString> brief;   // HTML
    std::optional<QString> message; // the server's explanation when more is needed
    QStringList missingInformation; // what the user still has to supply

    // Only this exact status word asks for more; any other one counts as a delivered brief.
    bool needsMoreInformation() const { return status == needsMoreInformationStatus; }

    // Reads the "data" object of the answer. The ids are read leniently (a decimal text
    // counts; anything else falls back: the sent case id, or 0); a missing "request" falls
    // back to the one sent. Items of "missingInformation" whose text is blank are dropped.
    // Throws FormatError when `data` is not an object or a list key holds something else.
    static LegalBriefResult fromJson(const Json &data, qint64 sentCaseId,
                                     const QString &sentRequest);
};

} // namespace kelvora
