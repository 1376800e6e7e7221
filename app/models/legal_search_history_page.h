#pragma once

#include "kelvora_export.h"

#include "models/legal_search_history_item.h"
#include "utils/json_read.h"

#include <QList>

namespace kelvora {

// One page of the user's earlier topic searches.
struct KELVORA_CORE_EXPORT LegalSearchHistoryPage {
    qint64 count = 0;                    // all stored searches of the user, not only this page
    QList<LegalSearchHistoryItem> items; // in server order

    // "count" (a number) and "items" (an array of objects) are required; throws FormatError
    // otherwise.
    static LegalSearchHistoryPage fromJson(const Json &json);
};

} // namespace kelvora
