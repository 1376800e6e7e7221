/*
 * Serves laws, articles and note numbers from memory and asks the API service only on a miss. A
 * miss notes the generation, awaits the answer and keeps it only if the generation is still the
 * same, while clear() and seedForTesting() raise it. Nothing is recorded while a read is under
 * way, so two overlapping misses for the same list send two requests.
 */
#include "services/law_catalog.h"

#include "services/auth_session_service.h"
#include "services/stored_user_notifier.h"

namespace kelvora {

LawCatalog &LawCatalog::instance() {
    static LawCatalog catalog;
    return catalog;
}

LawCatalog::LawCatalog() : _service(std::make_shared<LawLibraryApiService>()) {
    connect(&StoredUserNotifier::instance(), &StoredUserNotifier::changed, this,
            &LawCatalog::clear);
    connect(&AuthSessionService::instance(), &AuthSessionService::sessionExpiredChanged, this,
            [this](bool expired) {
                // The signal also carries false, which leaves the lists in place.
                if (expired)
                    clear();
            });
}

QCoro::Task<QList<LibraryLaw>> LawCatalog::laws() {
    // A copy is returned: the task's co_return moves from what it is given, and would empty
    // the cache.
    if (_laws) {
        QList<LibraryLaw> copy = *_laws;
        co_return copy;
    }
    // Noted before the await, where clear() may run: a read begun at generation 3 that finds 4
    // afterwards still answers its caller but leaves the cache alone.
    const int generation = _generation;
    std::shared_ptr<LawLibraryApiService> service = _service; // the catalog outlives the call
    // Counted before the await, so a failed read counts too.
    ++_requests;
    QList<LibraryLaw> read = co_await service->laws();
    if (generation == _generation)
        _laws = read;
    co_return read;
}

QCoro::Task<QList<LibraryArticle>> LawCatalog::articles(qint64 lawId) {
    if (const auto found = _articles.constFind(lawId); found != _articles.cend()) {
        QList<LibraryArticle> copy = *found;
        co_return copy;
    }
    const int generation = _generation;
    std::shared_ptr<LawLibraryApiService> service = _service;
    ++_requests;
    QList<LibraryArticle> read = co_await service->articles(lawId);
    if (generation == _generation)
        _articles.insert(lawId, read);
    co_return read;
}

QCoro::Task<QStringList> LawCatalog::noteNumbers(qint64 articleId) {
    if (const auto found = _noteNumbers.constFind(articleId); found != _noteNumbers.cend()) {
        QStringList copy = *found;
        co_return copy;
    }
    const int generation = _generation;
    std::shared_ptr<LawLibraryApiService> service = _service;
    ++_requests;
    const LibraryArticleDetail detail = co_await service->article(articleId);
    QStringList numbers;
    for (const LibraryArticleText &note : detail.notes)
        numbers.append(note.number);
    // An article without notes is kept as an empty list, which is a hit next time.
    if (generation == _generation)
        _noteNumbers.insert(articleId, numbers);
    co_return numbers;
}

std::optional<QList<LibraryArticle>> LawCatalog::cachedArticles(qint64 lawId) const {
    if (const auto found = _articles.constFind(lawId); found != _articles.cend())
        return *found;
    return std::nullopt;
}

void LawCatalog::clear() {
    // The generation and the caches change before the signal, so a listener that asks again at
    // once starts a new read whose answer can be kept.
    ++_generation;
    _laws.reset();
    _articles.clear();
    _noteNumbers.clear();
    Q_EMIT cleared();
}

void LawCatalog::seedForTesting(QList<LibraryLaw> laws,
                                QHash<qint64, QList<LibraryArticle>> articles) {
    // Drops the answers of reads still under way, as clear() does, but without emitting cleared().
    ++_generation;
    _laws = std::move(laws);
    _articles = std::move(articles);
    _noteNumbers.clear();
}

} // namespace kelvora
