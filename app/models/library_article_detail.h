#pragma once

#include "kelvora_export.h"

#include "models/library_article_text.h"
#include "models/library_law.h"
#include "utils/json_read.h"

#include <QList>
#include <optional>

namespace kelvora {

// One article with its law, its notes and the articles before and after it in that law.
struct KELVORA_CORE_EXPORT LibraryArticleDetail {
    LibraryLaw law;
    LibraryArticleText article;
    QList<LibraryArticleText> notes;  // in server order
    std::optional<qint64> previousId; // none: the first article of the law
    std::optional<qint64> nextId;     // none: the last article of the law

    // "law" and "article" (objects) are required; throws FormatError otherwise.
    static LibraryArticleDetail fromJson(const Json &json);
};

} // namespace kelvora
