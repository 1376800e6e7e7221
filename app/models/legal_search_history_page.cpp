#include "models/legal_search_history_page.h"

#include "models/legal_search_reading.h"

namespace kelvora {

LegalSearchHistoryPage LegalSearchHistoryPage::fromJson(const Json &json) {
    LegalSearchHistoryPage page;
    LegalSearchReading::required(json, "count");
    page.count = *LegalSearchReading::number(json, "count");
    LegalSearchReading::required(json, "items");
    const Json *items = JsonRead::list(json, "items");
    for (const Json &item : *items)
        page.items.append(LegalSearchHistoryItem::fromJson(item));
    return page;
}

} // namespace kelvora
