#include "features/palette/palette_sources.h"

#include "models/library_text_search_result.h"

namespace kelvora {

LibraryPaletteLaws::LibraryPaletteLaws(std::shared_ptr<LawLibraryApiService> service)
    : _service(std::move(service)) {}

QList<LibraryArticle> LibraryPaletteLaws::cachedArticles() const {
    QList<LibraryArticle> all;
    for (const QList<LibraryArticle> &articles : _articles)
        all.append(articles);
    return all;
}

QCoro::Task<QList<LibraryLaw>> LibraryPaletteLaws::loadLaws() {
    if (_laws.isEmpty()) {
        // The service is kept alive by this copy while the request runs.
        const std::shared_ptr<LawLibraryApiService> service = _service;
        _laws = co_await service->laws();
    }
    co_return _laws;
}

QCoro::Task<QList<LibraryArticle>> LibraryPaletteLaws::loadArticles(qint64 lawId) {
    if (const auto found = _articles.constFind(lawId); found != _articles.cend())
        co_return *found;
    const std::shared_ptr<LawLibraryApiService> service = _service;
    QList<LibraryArticle> articles = co_await service->articles(lawId);
    _articles.insert(lawId, articles);
    co_return articles;
}

QCoro::Task<QList<LibraryTextMatch>> LibraryPaletteLaws::textSearch(QString query) {
    const std::shared_ptr<LawLibraryApiService> service = _service;
    const LibraryTextSearchResult result = co_await service->textSearch(query.trimmed());
    co_return result.items;
}

} // namespace kelvora
