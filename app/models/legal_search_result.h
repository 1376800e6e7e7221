#pragma once

#include "kelvora_export.h"

#include "models/legal_search_article.h"
#include "utils/json_read.h"

#include <QList>

namespace kelvora {

// The answer of a topic search, new or stored.
struct KELVORA_CORE_EXPORT LegalSearchResult {
    QList<LegalSearchArticle> articles; // in server order
    // Articles of a stored result that no longer exist in the library.
    qint64 missingCount = 0;
    // False for a stored search made before the server kept its scores; its articles then
    // carry their current text.
    bool scoresAvailable = true;

    // Every element of "articles" must be an object. Throws FormatError on a wrong kind.
    static LegalSearchResult fromJson(const Json &json);
};

} // namespace kelvora
