#pragma once

#include "kelvora_export.h"

#include "models/library_article.h"
#include "models/library_article_detail.h"
#include "models/library_law.h"
#include "models/library_text_search_result.h"
#include "services/api/api_service_base.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace kelvora {

// The read-only law library: the laws, the articles of one law, one article with its notes
// and neighbours, and a paged search of the articles' text. Catches nothing and shows nothing;
// every failure reaches the caller.
class KELVORA_CORE_EXPORT LawLibraryApiService : public ApiServiceBase {
public:
    // Hits per page of a text search; the browser pages with "more results".
    static constexpr int textSearchPageSize = 5;

    QCoro::Task<QList<LibraryLaw>> laws();
    QCoro::Task<QList<LibraryArticle>> articles(qint64 lawId);
    QCoro::Task<LibraryArticleDetail> article(qint64 articleId);
    // `query` is sent as given (the browser trims it); pages are numbered from 1.
    QCoro::Task<LibraryTextSearchResult> textSearch(QString query, int page = 1);
};

} // namespace kelvora
