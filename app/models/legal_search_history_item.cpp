#include "models/legal_search_history_item.h"

#include "models/legal_search_reading.h"

namespace kelvora {

LegalSearchHistoryItem LegalSearchHistoryItem::fromJson(const Json &json) {
    LegalSearchHistoryItem item;
    LegalSearchReading::required(json, "id");
    item.id = *LegalSearchReading::number(json, "id");
    LegalSearchReading::required(json, "queryText");
    item.queryText = JsonRead::text(json, "queryText");
    return item;
}

} // namespace kelvora
