#pragma once

#include "kelvora_export.h"

#include "utils/json_read.h"

#include <QString>

namespace kelvora {

// One frequently asked question as the server lists it. "id" and "displayOrder" are read
// (leniently: an integer or a decimal text, else 0) but not kept: the list keeps the server's
// order and nothing refers to a question by its id.
struct KELVORA_CORE_EXPORT FaqModel {
    QString question;
    QString answer; // plain text

    // Throws FormatError when `json` is not an object.
    static FaqModel fromJson(const Json &json);
    bool operator==(const FaqModel &) const = default;
};

} // namespace kelvora
