#pragma once

#include "models/legal_search_history_item.h"
#include "utils/json_read.h"

#include <QList>

// One page of the user's earlier topic searches.
struct LegalSearchHistoryPage {
    qint64 count = 0;                    // all stored searches of the user, not only this page
    QList<LegalSearchHistoryItem> items; // in server order

    // "count" (a number) and "items" (an array of objects) are required; throws FormatError
    // otherwise.
    static LegalSearchHistoryPage fromJson(const Json &json);
};
