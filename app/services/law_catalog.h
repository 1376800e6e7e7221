#pragma once

#include "kelvora_export.h"

#include "models/library_article.h"
#include "models/library_law.h"
#include "services/api/law_library_api_service.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

namespace kelvora {

// The law library's list of laws and the article lists of the laws asked for, read once per
// session and kept in memory: checking the citations of an answer and the command palette ask
// for them again and again. Cleared when the stored user changes (sign-in, sign-out) or the
// session expires, so one user's session never reads another's lists. A failed read is not
// kept: the next call asks again. Failures reach the caller.
class KELVORA_CORE_EXPORT LawCatalog : public QObject {
    Q_OBJECT
public:
    static LawCatalog &instance();

    QCoro::Task<QList<LibraryLaw>> laws();
    QCoro::Task<QList<LibraryArticle>> articles(qint64 lawId);
    // The numbers of an article's notes as the library writes them ("تبصره 1"), from the
    // article's own page.
    QCoro::Task<QStringList> noteNumbers(qint64 articleId);

    // What is kept now, without asking the server.
    std::optional<QList<LibraryLaw>> cachedLaws() const { return _laws; }
    std::optional<QList<LibraryArticle>> cachedArticles(qint64 lawId) const;

    void clear();
    // Tests and benchmarks: lists as if read from the server.
    void seedForTesting(QList<LibraryLaw> laws, QHash<qint64, QList<LibraryArticle>> articles);
    // Requests sent since the start (tests check that a second call asks nothing).
    int requestCount() const { return _requests; }

Q_SIGNALS:
    void cleared();

private:
    LawCatalog();

    std::shared_ptr<LawLibraryApiService> _service;
    std::optional<QList<LibraryLaw>> _laws;
    QHash<qint64, QList<LibraryArticle>> _articles;
    QHash<qint64, QStringList> _noteNumbers; // by article id
    int _generation = 0;                     // bumped on clear: a read begun before it is not kept
    int _requests = 0;
};

} // namespace kelvora
