/*
 * Fills a case from one JSON object and hands its timeline items to CaseEntryModel in the order
 * they arrive.
 */
#include "models/case_detail_model.h"

namespace kelvora {

CaseDetailModel CaseDetailModel::fromJson(const Json &json) {
    CaseDetailModel detail;
    detail.id = JsonRead::integer(json, "id");
    detail.title = JsonRead::text(json, "title");
    JsonRead::text(json, "description"); // checked for its kind only
    detail.caseNumber = JsonRead::textForm(json, "caseNumber");
    detail.status = JsonRead::text(json, "status");
    detail.priority = JsonRead::text(json, "priority");
    // This date is not optional, so it needs a fallback; the later dates stay empty instead.
    detail.createdAt = JsonRead::dateTime(json, "createdAt").value_or(QDateTime::currentDateTime());
    detail.updatedAt = JsonRead::dateTime(json, "updatedAt");
    detail.closedAt = JsonRead::dateTime(json, "closedAt");
    detail.clientName = JsonRead::textForm(json, "clientName");
    detail.courtName = JsonRead::textForm(json, "courtName");
    detail.branch = JsonRead::textForm(json, "branch");
    detail.judgeName = JsonRead::textForm(json, "judgeName");
    detail.nextSessionDate = JsonRead::dateTime(json, "nextSessionDate");
    if (const Json *entries = JsonRead::list(json, "entries")) {
        for (const Json &item : *entries) {
            // A non-object item is passed over, but an object with a value of the wrong kind
            // throws from CaseEntryModel::fromJson and fails the whole case.
            if (item.is_object())
                detail.entries.append(CaseEntryModel::fromJson(item));
        }
    }
    return detail;
}

} // namespace kelvora
