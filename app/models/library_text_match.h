#pragma once

#include "kelvora_export.h"

#include "models/library_article.h"
#include "utils/json_read.h"

#include <QString>

namespace kelvora {

// One hit of a text search of the library.
struct KELVORA_CORE_EXPORT LibraryTextMatch {
    LibraryArticle article;
    QString excerpt;
    // The query was found in a note of the article rather than in its own text.
    bool matchedInNote = false;

    // "article" (an object) is required; throws FormatError otherwise.
    static LibraryTextMatch fromJson(const Json &json);
};

} // namespace kelvora
