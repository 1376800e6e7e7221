#pragma once

#include "kelvora_export.h"

#include "models/law_title_match.h"
#include "models/library_article.h"
#include "models/library_law.h"
#include "models/library_text_match.h"
#include "models/project_model.h"
#include "utils/project_search.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace kelvora {

// A command the palette offers: its stable id (what a recent choice remembers) and its title.
struct KELVORA_CORE_EXPORT PaletteAction {
    QString id;
    QString title;
    QString hint; // a shorter second line, such as the shortcut; may be empty
};

// One row the palette can open.
struct KELVORA_CORE_EXPORT PaletteItem {
    enum class Kind { caseItem, article, textHit, action };
    Kind kind = Kind::action;
    qint64 id = 0;    // the case's or the article's id; 0 for an action
    QString actionId; // an action's id
    QString title;
    QString subtitle;

    // "case:12", "article:5", "action:new-case": the same choice has the same key.
    QString key() const;
    // The record a recent choice is kept as in the preference store.
    QString toStored() const;
    static std::optional<PaletteItem> fromStored(const QString &text);
    bool operator==(const PaletteItem &) const = default;
};

struct KELVORA_CORE_EXPORT PaletteSection {
    QString heading;
    QList<PaletteItem> items;
};

struct KELVORA_CORE_EXPORT PaletteResult {
    QList<PaletteSection> sections;
    // A law the query names whose articles are not in the cache yet: once they are, ranking
    // again can find the article.
    std::optional<qint64> lawWithoutArticles;

    const PaletteItem *first() const;
    int itemCount() const;
};

// An article typed as "ماده ۱۰ قانون مدنی", "۱۰ مدنی", "مدنی ۱۰" or "مدنی ماده ۱۲ مکرر":
// the article number (ASCII digits, "12 مکرر") and the text that names the law.
struct KELVORA_CORE_EXPORT ArticleQuery {
    QString number;
    QString law;
    static std::optional<ArticleQuery> parse(const QString &query);
};

// What the palette searches, prepared once when it opens so a keystroke only scans: the loaded
// cases (with the case list's search), the cached laws and their articles, and the actions.
class KELVORA_CORE_EXPORT PaletteIndex {
public:
    static constexpr int caseLimit = 5;
    static constexpr int actionLimit = 5;
    static constexpr int textHitLimit = 5;
    static inline const QString recentHeading = QStringLiteral("انتخاب‌های اخیر");
    static inline const QString caseHeading = QStringLiteral("پرونده‌ها");
    static inline const QString articleHeading = QStringLiteral("مواد قانون");
    static inline const QString textHeading = QStringLiteral("در متن مواد");
    static inline const QString actionHeading = QStringLiteral("کارها");

    // Indexing ten thousand cases takes a tenth of a second: the last list indexed is kept, and
    // given the same loaded list again (the same shared data) it is reused.
    void setCases(const QList<ProjectModel> &cases);
    void setLaws(const QList<LibraryLaw> &laws);
    // Articles of any laws; those of one law replace what was kept for it.
    void addArticles(const QList<LibraryArticle> &articles);
    void setActions(const QList<PaletteAction> &actions);

    int caseCount() const { return _caseIndex ? int(_caseIndex->cases.size()) : 0; }
    int articleCount() const;
    bool hasArticlesOf(qint64 lawId) const { return _articles.contains(lawId); }

    // With an empty query: the recent choices still on offer, then every action. Otherwise the
    // sections of cases, the typed article and actions, each section placed by its best hit
    // (the typed article first of all); recent choices are not repeated.
    PaletteResult rank(const QString &query, const QList<PaletteItem> &recent = {}) const;

    // The section of text hits of the library's search, at most textHitLimit of them.
    static PaletteSection textSection(const QList<LibraryTextMatch> &hits);
    static PaletteItem caseItem(const ProjectModel &project);
    static PaletteItem articleItem(const LibraryArticle &article);

private:
    std::optional<PaletteItem> _article(const QString &query, PaletteResult &result) const;

    struct CaseIndex {
        QList<ProjectModel> cases;
        QList<int> allRows;
        ProjectSearch search;
    };
    std::shared_ptr<const CaseIndex> _caseIndex;
    QList<LibraryLaw> _laws;
    LawTitleIndex _lawIndex;
    QHash<qint64, QList<LibraryArticle>> _articles;
    QList<PaletteAction> _actions;
    QStringList _actionTitles; // normalised for the case list's score
};

// The palette's ranking in one call (the index built for this query alone).
KELVORA_CORE_EXPORT PaletteResult rankPalette(const QString &query,
                                              const QList<ProjectModel> &cases,
                                              const QList<LibraryLaw> &laws,
                                              const QList<LibraryArticle> &articles,
                                              const QList<PaletteAction> &actions,
                                              const QList<PaletteItem> &recent);

} // namespace kelvora
