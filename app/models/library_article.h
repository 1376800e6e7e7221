#pragma once

#include "kelvora_export.h"

#include "utils/json_read.h"

#include <QString>
#include <optional>

namespace kelvora {

// One article as listed under its law or found by a text search.
struct KELVORA_CORE_EXPORT LibraryArticle {
    qint64 id = 0;
    qint64 lawId = 0;
    QString lawTitle;
    QString number; // a text: numbers such as "12 مکرر" are not integers
    std::optional<QString> title;
    std::optional<QString> sourceType;

    // "id" and "lawId" (any number) are required; throws FormatError otherwise.
    static LibraryArticle fromJson(const Json &json);
    // The same six keys, none written as null.
    Json toJson() const;

    bool operator==(const LibraryArticle &) const = default;
};

} // namespace kelvora
