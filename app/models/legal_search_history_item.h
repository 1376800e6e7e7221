#pragma once

#include "utils/json_read.h"

#include <QString>

// One earlier topic search of the user.
struct LegalSearchHistoryItem {
    qint64 id = 0;
    QString queryText;

    // Both keys are required and "queryText" must be a JSON string; throws FormatError
    // otherwise.
    static LegalSearchHistoryItem fromJson(const Json &json);
};
