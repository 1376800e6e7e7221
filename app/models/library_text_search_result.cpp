#include "models/library_text_search_result.h"

#include "models/legal_search_reading.h"

namespace kelvora {

LibraryTextSearchResult LibraryTextSearchResult::fromJson(const Json &json) {
    LibraryTextSearchResult result;
    LegalSearchReading::required(json, "page");
    result.page = *LegalSearchReading::number(json, "page");
    LegalSearchReading::required(json, "totalCount");
    result.totalCount = *LegalSearchReading::number(json, "totalCount");
    if (const Json *items = JsonRead::list(json, "items")) {
        for (const Json &item : *items)
            result.items.append(LibraryTextMatch::fromJson(item));
    }
    return result;
}

} // namespace kelvora
