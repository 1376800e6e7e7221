/*
 * Fills one timeline entry from a JSON object; texts that may be absent stay empty optionals,
 * while the content is a plain string.
 */
#include "models/case_entry_model.h"

namespace kelvora {

CaseEntryModel CaseEntryModel::fromJson(const Json &json) {
    CaseEntryModel entry;
    entry.id = JsonRead::integer(json, "id");
    entry.caseId = JsonRead::integer(json, "caseId");
    entry.entryTypeId = int(JsonRead::integer(json, "entryTypeId"));
    entry.title = JsonRead::textForm(json, "title");
    entry.content = JsonRead::text(json, "content");
    entry.createdAt = JsonRead::dateTime(json, "createdAt").value_or(QDateTime::currentDateTime());
    entry.isDeleted = JsonRead::boolean(json, "isDeleted");
    // Assigning whatever integer() returns would make the optional non-empty, and an entry without
    // an AI answer would seem to have one.
    if (!JsonRead::isMissing(json, "aiAnswerId"))
        entry.aiAnswerId = JsonRead::integer(json, "aiAnswerId");
    entry.aiAnswerQuestion = JsonRead::textForm(json, "aiAnswerQuestion");
    // "sourceFileId" is accepted in any form and not kept: the client only shows the name.
    entry.sourceFileName = JsonRead::textForm(json, "sourceFileName");
    return entry;
}

} // namespace kelvora
