/*
 * Turns the text typed into the palette into sections of rows: matching cases, one article named
 * by its number and law, and matching actions, the lowest score first. A PaletteIndex is filled
 * through its setters and addArticles(), then rank() scans it without changing it and may also
 * report a law whose articles have to be loaded before ranking again. The last indexed case list
 * is shared between indexes. Rows convert to and from the JSON text that recent choices are kept
 * in.
 */
#include "features/palette/palette_ranking.h"

#include "models/library_text_utils.h"
#include "utils/persian_digits.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace kelvora {

namespace {

const QString articleWord = QStringLiteral("ماده");
const QString articleWordEzafe = QStringLiteral("مادهٔ");
const QString repeatedWord = QStringLiteral("مکرر");

bool isArticleWord(const QString &word) {
    return word == articleWord || word == articleWordEzafe;
}

// Matches ASCII digits alone, so parse() depends on normalizeLawSearch having put the query's
// digits in that form.
bool isNumber(const QString &word) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(word).hasMatch();
}

// An article and a text hit share one name, so both get the same key for the same article, and a
// stored text hit reads back as an article.
QString kindName(PaletteItem::Kind kind) {
    switch (kind) {
    case PaletteItem::Kind::caseItem:
        return QStringLiteral("case");
    case PaletteItem::Kind::article:
    case PaletteItem::Kind::textHit:
        return QStringLiteral("article");
    case PaletteItem::Kind::action:
        return QStringLiteral("action");
    }
    return {};
}

QString articleTitle(const LibraryArticle &article) {
    const QString law = article.lawTitle.trimmed();
    const QString number = PersianDigits::of(article.number.trimmed());
    return law.isEmpty() ? articleWord + u' ' + number : articleWord + u' ' + number + u' ' + law;
}

} // namespace

QString PaletteItem::key() const {
    // Action rows are built with id 0, so the action's own id has to tell them apart.
    return kindName(kind) + u':' + (kind == Kind::action ? actionId : QString::number(id));
}

QString PaletteItem::toStored() const {
    QJsonObject object;
    object[QStringLiteral("kind")] = kindName(kind);
    // Kept as text and read back with toLongLong, so a 64-bit id does not depend on how a JSON
    // number is read.
    object[QStringLiteral("id")] = QString::number(id);
    object[QStringLiteral("action")] = actionId;
    object[QStringLiteral("title")] = title;
    object[QStringLiteral("subtitle")] = subtitle;
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Rebuilds a row from its stored JSON, or gives none when the text is not an object, the kind is
// unknown or a needed value is absent.
std::optional<PaletteItem> PaletteItem::fromStored(const QString &text) {
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    PaletteItem item;
    const QString kind = object.value(QStringLiteral("kind")).toString();
    if (kind == QStringLiteral("case"))
        item.kind = Kind::caseItem;
    else if (kind == QStringLiteral("article"))
        item.kind = Kind::article;
    else if (kind == QStringLiteral("action"))
        item.kind = Kind::action;
    else
        return std::nullopt;
    bool numeric = false;
    item.id = object.value(QStringLiteral("id")).toString().toLongLong(&numeric);
    item.actionId = object.value(QStringLiteral("action")).toString();
    item.title = object.value(QStringLiteral("title")).toString();
    item.subtitle = object.value(QStringLiteral("subtitle")).toString();
    // What identifies the row depends on its kind: an action needs its action id and its numeric
    // id is ignored, while a case or an article needs an id that parses as a number.
    if (item.title.isEmpty() || (item.kind == Kind::action ? item.actionId.isEmpty() : !numeric))
        return std::nullopt;
    return item;
}

// The pointer refers into this result's own sections, so it is valid only while the result lives
// and its sections are unchanged. Null when no section has a row.
const PaletteItem *PaletteResult::first() const {
    for (const PaletteSection &section : sections)
        if (!section.items.isEmpty())
            return &section.items.first();
    return nullptr;
}

int PaletteResult::itemCount() const {
    int count = 0;
    for (const PaletteSection &section : sections)
        count += int(section.items.size());
    return count;
}

// Looks for the number at either end of the words and takes the rest as the law. A number in first
// place wins, so in "10 x 20" the law is "x 20"; a number only in the middle gives nothing.
std::optional<ArticleQuery> ArticleQuery::parse(const QString &query) {
    QStringList words = normalizeLawSearch(query).split(u' ', Qt::SkipEmptyParts);
    if (!words.isEmpty() && isArticleWord(words.first()))
        words.removeFirst();
    // A number alone names no law, and a law alone names no article.
    if (words.size() < 2)
        return std::nullopt;
    ArticleQuery parsed;
    QStringList law;
    if (isNumber(words.first())) {
        // "۱۰ مدنی", "ماده ۱۰ قانون مدنی", "۱۲ مکرر مدنی"
        qsizetype next = 1;
        parsed.number = words.first();
        // Needs a third word so that something is left to name the law: "12 مکرر مدنی" gives the
        // number "12 مکرر" and the law "مدنی".
        if (words.size() > 2 && words.at(1) == repeatedWord) {
            parsed.number += u' ' + repeatedWord;
            next = 2;
        }
        law = words.mid(next);
    } else {
        // "مدنی ۱۰", "قانون مدنی ماده ۱۰", "مدنی ۱۲ مکرر"
        qsizetype end = words.size();
        // For "مدنی 12 مکرر" end goes from 3 to 1, leaving "مدنی" as the law.
        if (words.last() == repeatedWord && words.size() > 2 && isNumber(words.at(end - 2))) {
            parsed.number = words.at(end - 2) + u' ' + repeatedWord;
            end -= 2;
        } else if (isNumber(words.last())) {
            parsed.number = words.last();
            end -= 1;
        } else {
            return std::nullopt;
        }
        law = words.mid(0, end);
        if (!law.isEmpty() && isArticleWord(law.last()))
            law.removeLast();
    }
    parsed.law = law.join(u' ');
    // Reached with an empty law when the article word was all that stood before the number.
    if (parsed.law.isEmpty())
        return std::nullopt;
    return parsed;
}

void PaletteIndex::setCases(const QList<ProjectModel> &cases) {
    // Holding the list keeps its shared data alive, so its address cannot be reused by another
    // list, and a change made elsewhere detaches to new data. Equal address and size therefore
    // mean the same cases.
    static std::shared_ptr<const CaseIndex> last;
    // A list changed since (reloaded, or one case edited) no longer shares the kept one's data.
    if (last && last->cases.constData() == cases.constData() &&
        last->cases.size() == cases.size()) {
        _caseIndex = last;
        return;
    }
    auto index = std::make_shared<CaseIndex>();
    index->cases = cases;
    // Built on the index's own copy, since rank() uses the rows of the hits as positions in that
    // list.
    index->search.reset(index->cases);
    index->allRows.resize(index->cases.size());
    std::iota(index->allRows.begin(), index->allRows.end(), 0);
    _caseIndex = index;
    last = std::move(index);
}

// A title match is a position in _laws, so the list and its title index must be replaced together.
void PaletteIndex::setLaws(const QList<LibraryLaw> &laws) {
    _laws = laws;
    _lawIndex = LawTitleIndex(_laws);
}

// Grouped by law first, because insert() replaces a law's whole list. A law with no article in the
// input is left as it was, so an empty load does not mark it as present.
void PaletteIndex::addArticles(const QList<LibraryArticle> &articles) {
    QHash<qint64, QList<LibraryArticle>> byLaw;
    for (const LibraryArticle &article : articles)
        byLaw[article.lawId].append(article);
    for (auto it = byLaw.begin(); it != byLaw.end(); ++it)
        _articles.insert(it.key(), it.value());
}

void PaletteIndex::setActions(const QList<PaletteAction> &actions) {
    _actions = actions;
    // Stays parallel to _actions: rank() uses one index for both lists.
    _actionTitles.clear();
    for (const PaletteAction &action : _actions)
        _actionTitles.append(ProjectSearch::normalizeSearch(action.title));
}

int PaletteIndex::articleCount() const {
    int count = 0;
    for (const QList<LibraryArticle> &articles : _articles)
        count += int(articles.size());
    return count;
}

PaletteItem PaletteIndex::caseItem(const ProjectModel &project) {
    PaletteItem item;
    item.kind = PaletteItem::Kind::caseItem;
    item.id = project.id;
    item.title = project.title.trimmed();
    item.subtitle = project.searchSummary();
    if (item.subtitle.isEmpty() && project.caseNumber)
        item.subtitle = project.caseNumber->trimmed();
    return item;
}

PaletteItem PaletteIndex::articleItem(const LibraryArticle &article) {
    PaletteItem item;
    item.kind = PaletteItem::Kind::article;
    item.id = article.id;
    item.title = articleTitle(article);
    item.subtitle = article.title.value_or(QString()).trimmed();
    return item;
}

// Keeps the order of the hits and stops at the limit. With no hits the section still has its
// heading but no rows.
PaletteSection PaletteIndex::textSection(const QList<LibraryTextMatch> &hits) {
    PaletteSection section{textHeading, {}};
    for (const LibraryTextMatch &hit : hits) {
        if (section.items.size() == textHitLimit)
            break;
        PaletteItem item = articleItem(hit.article);
        item.kind = PaletteItem::Kind::textHit;
        item.subtitle = hit.excerpt.simplified();
        section.items.append(item);
    }
    return section;
}

// Resolves the query in three steps: split it into number and law, match the law's title, then
// find the number among that law's articles.
std::optional<PaletteItem> PaletteIndex::_article(const QString &query,
                                                  PaletteResult &result) const {
    const std::optional<ArticleQuery> parsed = ArticleQuery::parse(query);
    if (!parsed)
        return std::nullopt;
    const LawTitleMatch law = _lawIndex.match(parsed->law);
    if (!law)
        return std::nullopt;
    const qint64 lawId = _laws.at(law.index).id;
    const auto articles = _articles.constFind(lawId);
    // Only a law with no entry at all is reported for loading. When its articles are present but
    // the number is not among them, loading again is not asked for.
    if (articles == _articles.cend()) {
        result.lawWithoutArticles = lawId;
        return std::nullopt;
    }
    const qsizetype found = matchArticleNumber(parsed->number, *articles);
    if (found < 0)
        return std::nullopt;
    // A copy, so filling in the law's title for the row leaves the kept article unchanged.
    LibraryArticle article = articles->at(found);
    if (article.lawTitle.trimmed().isEmpty())
        article.lawTitle = _laws.at(law.index).title;
    return articleItem(article);
}

PaletteResult PaletteIndex::rank(const QString &query, const QList<PaletteItem> &recent) const {
    PaletteResult result;
    const QString normalized = ProjectSearch::normalizeSearch(query);
    if (normalized.isEmpty()) {
        QStringList offered;
        for (const PaletteAction &action : _actions)
            offered.append(action.id);
        PaletteSection recentSection{recentHeading, {}};
        for (const PaletteItem &item : recent)
            // An action not on offer here (no case in view) is not shown as a recent choice.
            if (item.kind != PaletteItem::Kind::action || offered.contains(item.actionId))
                recentSection.items.append(item);
        if (!recentSection.items.isEmpty())
            result.sections.append(recentSection);
        PaletteSection actions{actionHeading, {}};
        for (const PaletteAction &action : _actions)
            actions.items.append(
                {PaletteItem::Kind::action, 0, action.id, action.title, action.hint});
        if (!actions.items.isEmpty())
            result.sections.append(actions);
        return result;
    }

    struct Ranked {
        int score;
        PaletteSection section;
    };
    QList<Ranked> ranked;
    // Lower scores sort first, and -1 stands for the typed article's place at the top.
    if (std::optional<PaletteItem> article = _article(query, result))
        ranked.append({-1, {articleHeading, {*article}}});

    if (_caseIndex) {
        const ProjectSearch::Result cases =
            _caseIndex->search.search(_caseIndex->allRows, normalized, caseLimit);
        if (!cases.suggestions.isEmpty()) {
            PaletteSection section{caseHeading, {}};
            for (const ProjectSearch::Hit &hit : cases.suggestions)
                section.items.append(caseItem(_caseIndex->cases.at(hit.row)));
            // The first suggestion's score places the whole section.
            ranked.append({cases.suggestions.first().score, section});
        }
    }

    struct ActionHit {
        int score;
        int index;
    };
    QList<ActionHit> actionHits;
    for (int i = 0; i < _actions.size(); ++i) {
        const int score = ProjectSearch::searchScore({_actionTitles.at(i)}, normalized);
        // noMatchScore is the cut-off: a score equal to it or above is no hit.
        if (score < ProjectSearch::noMatchScore)
            actionHits.append({score, i});
    }
    // Equal scores keep the order the actions were given in: scores 3, 1, 3 for A, B, C give B, A,
    // C. Sorting comes before the cut to actionLimit, so the best ones are kept.
    std::stable_sort(actionHits.begin(), actionHits.end(),
                     [](const ActionHit &a, const ActionHit &b) { return a.score < b.score; });
    if (!actionHits.isEmpty()) {
        PaletteSection section{actionHeading, {}};
        for (const ActionHit &hit : actionHits.mid(0, actionLimit)) {
            const PaletteAction &action = _actions.at(hit.index);
            section.items.append(
                {PaletteItem::Kind::action, 0, action.id, action.title, action.hint});
        }
        ranked.append({actionHits.first().score, section});
    }

    // On a tie cases stay ahead of actions, as they were appended first. With cases at 3 and
    // actions at 1, the order is article, actions, cases.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked &a, const Ranked &b) { return a.score < b.score; });
    for (Ranked &entry : ranked)
        result.sections.append(std::move(entry.section));
    return result;
}

// Goes through setCases() too, so it can reuse the kept case index and also replaces it when given
// another list.
PaletteResult rankPalette(const QString &query, const QList<ProjectModel> &cases,
                          const QList<LibraryLaw> &laws, const QList<LibraryArticle> &articles,
                          const QList<PaletteAction> &actions, const QList<PaletteItem> &recent) {
    PaletteIndex index;
    index.setCases(cases);
    index.setLaws(laws);
    index.addArticles(articles);
    index.setActions(actions);
    return index.rank(query, recent);
}

} // namespace kelvora
