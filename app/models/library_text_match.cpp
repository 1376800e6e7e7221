#include "models/library_text_match.h"

#include "models/legal_search_reading.h"

namespace kelvora {

LibraryTextMatch LibraryTextMatch::fromJson(const Json &json) {
    LibraryTextMatch match;
    match.article = LibraryArticle::fromJson(LegalSearchReading::required(json, "article"));
    match.excerpt = JsonRead::textFormOrEmpty(json, "excerpt");
    // Only the JSON value true counts; a text "true" is not an answer of the server's.
    const Json *inNote = JsonRead::member(json, "matchedInNote");
    match.matchedInNote = inNote && inNote->is_boolean() && inNote->get<bool>();
    return match;
}

} // namespace kelvora
