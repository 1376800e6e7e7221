#include "models/legal_search_article.h"

#include "models/legal_search_reading.h"

namespace kelvora {

LegalSearchArticle LegalSearchArticle::fromJson(const Json &json) {
    LegalSearchArticle article;
    article.articleId = LegalSearchReading::number(json, "article_id", 0);
    article.lawTitle = JsonRead::textFormOrEmpty(json, "law_title");
    article.articleNumber = JsonRead::textFormOrEmpty(json, "article_number");
    article.title = JsonRead::textFormOrEmpty(json, "title");
    article.content = JsonRead::textFormOrEmpty(json, "content");
    return article;
}

} // namespace kelvora
