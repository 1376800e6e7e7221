#include "models/library_article_detail.h"

#include "models/legal_search_reading.h"

namespace kelvora {

LibraryArticleDetail LibraryArticleDetail::fromJson(const Json &json) {
    LibraryArticleDetail detail;
    detail.law = LibraryLaw::fromJson(LegalSearchReading::required(json, "law"));
    detail.article = LibraryArticleText::fromJson(LegalSearchReading::required(json, "article"));
    if (const Json *notes = JsonRead::list(json, "notes")) {
        for (const Json &note : *notes)
            detail.notes.append(LibraryArticleText::fromJson(note));
    }
    detail.previousId = LegalSearchReading::number(json, "previousId");
    detail.nextId = LegalSearchReading::number(json, "nextId");
    return detail;
}

} // namespace kelvora
