#pragma once

#include "kelvora_export.h"

#include "utils/json_read.h"

#include <QString>
#include <optional>

namespace kelvora {

// The body of an article or of one of its notes.
struct KELVORA_CORE_EXPORT LibraryArticleText {
    QString number;
    std::optional<QString> title;
    QString content;
    std::optional<QString> sourceType;
    std::optional<QString> sourceReference;

    // "id" must be present and a number, though it is not kept; throws FormatError otherwise.
    static LibraryArticleText fromJson(const Json &json);
};

} // namespace kelvora
