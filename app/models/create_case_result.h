#pragma once

#include "utils/json_read.h"

#include <QString>
#include <optional>

// What the server answers when a case is created: its id and the number it was given.
struct CreateCaseResult {
    qint64 id = 0;
    std::optional<QString> caseNumber;

    // Throws FormatError when `json` is not an object or a present value has the wrong kind.
    static CreateCaseResult fromJson(const Json &json);
};
