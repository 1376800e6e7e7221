/*
 * Supplies the palette with laws and articles from the shared LawCatalog, either what is cached at
 * once or loaded by coroutine, and with text hits from the library service.
 */
#include "features/palette/palette_sources.h"

#include "services/law_catalog.h"

#include "models/library_text_search_result.h"

namespace kelvora {

LibraryPaletteLaws::LibraryPaletteLaws(std::shared_ptr<LawLibraryApiService> service)
    : _service(std::move(service)) {}

// Laws not cached yet and an empty cached list look the same to the caller.
QList<LibraryLaw> LibraryPaletteLaws::cachedLaws() const {
    return LawCatalog::instance().cachedLaws().value_or(QList<LibraryLaw>());
}

// Laws whose articles are not cached are passed over, so the result may be partial.
QList<LibraryArticle> LibraryPaletteLaws::cachedArticles() const {
    QList<LibraryArticle> all;
    const LawCatalog &catalog = LawCatalog::instance();
    for (const LibraryLaw &law : cachedLaws())
        if (const std::optional<QList<LibraryArticle>> articles = catalog.cachedArticles(law.id))
            all.append(*articles);
    return all;
}

QCoro::Task<QList<LibraryLaw>> LibraryPaletteLaws::loadLaws() {
    QList<LibraryLaw> laws = co_await LawCatalog::instance().laws();
    co_return laws;
}

QCoro::Task<QList<LibraryArticle>> LibraryPaletteLaws::loadArticles(qint64 lawId) {
    QList<LibraryArticle> articles = co_await LawCatalog::instance().articles(lawId);
    co_return articles;
}

QCoro::Task<QList<LibraryTextMatch>> LibraryPaletteLaws::textSearch(QString query) {
    // The coroutine's own reference keeps the service alive across the await, even if this object
    // is destroyed meanwhile.
    const std::shared_ptr<LawLibraryApiService> service = _service;
    const LibraryTextSearchResult result = co_await service->textSearch(query.trimmed());
    co_return result.items;
}

} // namespace kelvora
