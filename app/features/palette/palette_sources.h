#pragma once

#include "kelvora_export.h"

#include "models/library_article.h"
#include "models/library_law.h"
#include "models/library_text_match.h"
#include "models/project_model.h"
#include "services/api/law_library_api_service.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <memory>

namespace kelvora {

// Where the palette takes the cases from: what the program has already loaded.
class KELVORA_CORE_EXPORT PaletteCaseSource {
public:
    virtual ~PaletteCaseSource() = default;
    virtual QList<ProjectModel> cases() const = 0;
};

// Where the palette takes the laws and articles from: a cache kept for the session, filled on
// demand, and the library's text search.
class KELVORA_CORE_EXPORT PaletteLawSource {
public:
    virtual ~PaletteLawSource() = default;
    virtual QList<LibraryLaw> cachedLaws() const = 0;
    virtual QList<LibraryArticle> cachedArticles() const = 0;
    // Fill the cache (and give what they read); each throws what the library's service throws.
    virtual QCoro::Task<QList<LibraryLaw>> loadLaws() = 0;
    virtual QCoro::Task<QList<LibraryArticle>> loadArticles(qint64 lawId) = 0;
    // The first page of the library's text search.
    virtual QCoro::Task<QList<LibraryTextMatch>> textSearch(QString query) = 0;
};

// The source over the session's law catalog (LawCatalog: laws and article lists read once per
// session, shared with the citation check, cleared on sign-out) and the library's text search.
class KELVORA_CORE_EXPORT LibraryPaletteLaws : public PaletteLawSource {
public:
    explicit LibraryPaletteLaws(
        std::shared_ptr<LawLibraryApiService> service = std::make_shared<LawLibraryApiService>());

    QList<LibraryLaw> cachedLaws() const override;
    QList<LibraryArticle> cachedArticles() const override;
    QCoro::Task<QList<LibraryLaw>> loadLaws() override;
    QCoro::Task<QList<LibraryArticle>> loadArticles(qint64 lawId) override;
    QCoro::Task<QList<LibraryTextMatch>> textSearch(QString query) override;

    std::shared_ptr<LawLibraryApiService> service() const { return _service; }

private:
    std::shared_ptr<LawLibraryApiService> _service; // the text search's
};

} // namespace kelvora
