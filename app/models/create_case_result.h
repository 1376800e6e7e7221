#pragma once

#include "kelvora_export.h"

#include "utils/json_read.h"

#include <QString>
#include <optional>

namespace kelvora {

// What the server answers when a case is created: its id and the number it was given.
struct KELVORA_CORE_EXPORT CreateCaseResult {
    qint64 id = 0;
    std::optional<QString> caseNumber;

    // Throws FormatError when `json` is not an object or a present value has the wrong kind.
    static CreateCaseResult fromJson(const Json &json);
};

} // namespace kelvora
