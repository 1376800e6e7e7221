#pragma once

#include "utils/json_read.h"

#include <QString>
#include <optional>

// The body of an article or of one of its notes.
struct LibraryArticleText {
    QString number;
    std::optional<QString> title;
    QString content;
    std::optional<QString> sourceType;
    std::optional<QString> sourceReference;

    // "id" must be present and a number, though it is not kept; throws FormatError otherwise.
    static LibraryArticleText fromJson(const Json &json);
};
