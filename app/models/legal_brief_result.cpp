#include "models/legal_brief_result.h"

namespace kelvora {

LegalBriefResult LegalBriefResult::fromJson(const Json &data, qint64 sentCaseId,
                                            const QString &sentRequest) {
    LegalBriefResult result;
    result.status = JsonRead::textForm(data, "status").value_or(QStringLiteral("error"));
    result.caseId = JsonRead::lenientInteger(JsonRead::member(data, "caseId"), sentCaseId);
    result.entryId = JsonRead::lenientInteger(JsonRead::member(data, "entryId"), 0);
    result.answerId = JsonRead::lenientInteger(JsonRead::member(data, "answerId"), 0);
    result.request = JsonRead::textForm(data, "request").value_or(sentRequest);
    result.brief = JsonRead::textForm(data, "brief");
    result.message = JsonRead::textForm(data, "message");
    if (const Json *items = JsonRead::list(data, "missingInformation")) {
        for (const Json &item : *items) {
            // Kept as written; blank items carry nothing to ask the user for.
            const QString text = JsonRead::textOf(item);
            if (!text.trimmed().isEmpty())
                result.missingInformation.append(text);
        }
    }
    JsonRead::list(data, "citations"); // checked for its kind only
    return result;
}

} // namespace kelvora
