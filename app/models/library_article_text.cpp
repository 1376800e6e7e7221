#include "models/library_article_text.h"

#include "models/legal_search_reading.h"

namespace kelvora {

LibraryArticleText LibraryArticleText::fromJson(const Json &json) {
    LegalSearchReading::required(json, "id");
    LegalSearchReading::number(json, "id");
    LibraryArticleText text;
    text.number = JsonRead::textFormOrEmpty(json, "number");
    text.title = JsonRead::textForm(json, "title");
    text.content = JsonRead::textFormOrEmpty(json, "content");
    text.sourceType = JsonRead::textForm(json, "sourceType");
    text.sourceReference = JsonRead::textForm(json, "sourceReference");
    return text;
}

} // namespace kelvora
