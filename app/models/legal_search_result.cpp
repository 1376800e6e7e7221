#include "models/legal_search_result.h"

#include "models/legal_search_reading.h"

namespace kelvora {

LegalSearchResult LegalSearchResult::fromJson(const Json &json) {
    LegalSearchResult result;
    if (const Json *articles = JsonRead::list(json, "articles")) {
        for (const Json &item : *articles)
            result.articles.append(LegalSearchArticle::fromJson(item));
    }
    result.missingCount = LegalSearchReading::number(json, "missingCount", 0);
    result.scoresAvailable = JsonRead::boolean(json, "scoresAvailable", true);
    return result;
}

} // namespace kelvora
