#pragma once

#include "kelvora_export.h"

#include "models/library_text_match.h"
#include "utils/json_read.h"

#include <QList>

namespace kelvora {

// One page of a text search of the library.
struct KELVORA_CORE_EXPORT LibraryTextSearchResult {
    qint64 page = 1;
    qint64 totalCount = 0;         // hits over all pages
    QList<LibraryTextMatch> items; // in server order

    // "page" and "totalCount" (numbers) are required; throws FormatError otherwise.
    static LibraryTextSearchResult fromJson(const Json &json);
};

} // namespace kelvora
