#pragma once

#include "kelvora_export.h"

#include "utils/json_read.h"

#include <QString>

namespace kelvora {

// One earlier topic search of the user.
struct KELVORA_CORE_EXPORT LegalSearchHistoryItem {
    qint64 id = 0;
    QString queryText;

    // Both keys are required and "queryText" must be a JSON string; throws FormatError
    // otherwise.
    static LegalSearchHistoryItem fromJson(const Json &json);
};

} // namespace kelvora
