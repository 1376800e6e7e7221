#pragma once

#include "kelvora_export.h"

#include "utils/json_read.h"

#include <QString>

namespace kelvora {

// One article of law the topic search suggests (keys in snake case on the wire).
struct KELVORA_CORE_EXPORT LegalSearchArticle {
    qint64 articleId = 0;
    QString lawTitle;
    QString articleNumber;
    QString title;
    QString content;

    // Throws FormatError when `json` is not an object or "article_id" is not a number.
    static LegalSearchArticle fromJson(const Json &json);
};

} // namespace kelvora
