#include "models/library_law.h"

#include "models/legal_search_reading.h"

namespace kelvora {

LibraryLaw LibraryLaw::fromJson(const Json &json) {
    LibraryLaw law;
    LegalSearchReading::required(json, "id");
    law.id = *LegalSearchReading::number(json, "id");
    law.title = JsonRead::textFormOrEmpty(json, "title");
    law.approvalDate = JsonRead::textForm(json, "approvalDate");
    law.lastAmendment = JsonRead::textForm(json, "lastAmendment");
    return law;
}

} // namespace kelvora
