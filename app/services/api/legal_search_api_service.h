#pragma once

#include "kelvora_export.h"

#include "models/legal_search_history_page.h"
#include "models/legal_search_result.h"
#include "services/api/api_service_base.h"

#include <QCoroTask>
#include <QString>

namespace kelvora {

// The topic search: articles of law relevant to a described situation, and the user's
// earlier searches, which the server keeps. Catches nothing; the screen decides what to show.
class KELVORA_CORE_EXPORT LegalSearchApiService : public ApiServiceBase {
public:
    // Deadline of one search: the server reads the whole library for it.
    static constexpr int searchTimeoutSeconds = 120;

    // `query` is sent as given (the screen trims it).
    QCoro::Task<LegalSearchResult> search(QString query);
    // One page of earlier searches, numbered from 1; the page size is the server's.
    QCoro::Task<LegalSearchHistoryPage> getHistory(int page = 1);
    // The stored result of the earlier search `id`.
    QCoro::Task<LegalSearchResult> getHistoryResult(qint64 id);
};

} // namespace kelvora
