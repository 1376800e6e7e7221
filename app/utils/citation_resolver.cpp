/*
 * Checks the law citations found in a text against the law library and records for each cited
 * article whether it was verified, and where it stands in the text. load gathers the data in
 * stages: the law list, the articles of the laws named, then the notes of the articles cited with
 * one, using a temporary resolver each time to learn what to fetch next. The final resolver holds
 * all of it, and resolve then works without further reads. Law matches are cached in _hits, which
 * const methods fill too.
 */
#include "utils/citation_resolver.h"

#include "models/library_text_utils.h"
#include "services/law_catalog.h"
#include "utils/api_errors.h"
#include "utils/diagnostics.h"
#include "utils/json_read.h"

#include <QSet>

namespace kelvora {

namespace {

const QString lawWord = QStringLiteral("قانون");

// Words that end a title the library does not know: no title goes on with them.
const QSet<QString> &titleStops() {
    static const QSet<QString> stops = {
        QStringLiteral("است"), QStringLiteral("که"),   QStringLiteral("را"),
        QStringLiteral("در"),  QStringLiteral("به"),   QStringLiteral("با"),
        QStringLiteral("از"),  QStringLiteral("این"),  QStringLiteral("آن"),
        QStringLiteral("نیز"), QStringLiteral("هم"),   QStringLiteral("بر"),
        QStringLiteral("تا"),  QStringLiteral("باید"), QStringLiteral("می‌تواند"),
        QStringLiteral("شده"), QStringLiteral("دارد"), QStringLiteral("نیست"),
        QStringLiteral("هر"),  QStringLiteral("مقرر"), QStringLiteral("می‌کند"),
    };
    return stops;
}
constexpr int maxUnknownTitleWords = 5;

// The ends of the words of `text` (split at blanks).
QList<qsizetype> wordEnds(const QString &text) {
    QList<qsizetype> ends;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && text.at(i).isSpace())
            ++i;
        const qsizetype start = i;
        while (i < text.size() && !text.at(i).isSpace())
            ++i;
        if (i > start)
            ends.append(i);
    }
    return ends;
}

} // namespace

// Guesses how much of the written text is the title when no law matched. The first word is always
// taken; after it, a stop word, a word beginning with the verb prefix "می" or the five-word limit
// ends the title. For "قانون مدنی است که" the third word stops it, and the result is 10, the end
// of the second word.
qsizetype unknownTitleLength(const QString &written) {
    const QList<qsizetype> ends = wordEnds(written);
    qsizetype length = 0;
    qsizetype start = 0;
    for (int w = 0; w < ends.size() && w < maxUnknownTitleWords; ++w) {
        const QString word = written.mid(start, ends[w] - start).trimmed();
        if (w > 0 && (titleStops().contains(word) || word.startsWith(QStringLiteral("می"))))
            break;
        length = ends[w];
        start = ends[w];
    }
    return length;
}

// Reduces a note number to one comparable form. A number that is only the word for "note" becomes
// an empty string, which holdsNote reads as a note without a number.
QString normalizeNoteNumber(const QString &number) {
    QString normal = normalizeLawSearch(number);
    const QString noteWord = QStringLiteral("تبصره");
    if (normal.startsWith(noteWord))
        normal = normal.mid(noteWord.size());
    return normal.trimmed();
}

// The entries of notes must already be normalized, as the constructor does; only cited is
// normalized here.
bool holdsNote(const QStringList &notes, const QString &cited) {
    const QString wanted = normalizeNoteNumber(cited);
    if (notes.contains(wanted))
        return true;
    // A single unnumbered note may be cited as note 1: a list holding just "" matches "1", but a
    // list of "" and "2" does not.
    return notes.size() == 1 && notes.front().isEmpty() && wanted == u'1';
}

// Absent or blank text, text that does not parse and JSON that is not an array all give an empty
// list. Items that are not objects are skipped, and items read before an exception are kept.
QList<ServerCitation> ServerCitation::listFromText(const std::optional<QString> &text) {
    QList<ServerCitation> list;
    if (!text || text->trimmed().isEmpty())
        return list;
    try {
        const Json json = JsonRead::parse(text->toUtf8());
        if (!json.is_array())
            return list;
        for (const Json &item : json) {
            if (!item.is_object())
                continue;
            ServerCitation c;
            c.articleId = JsonRead::lenientInteger(JsonRead::member(item, "articleId"), 0);
            c.lawId = JsonRead::lenientInteger(JsonRead::member(item, "lawId"), 0);
            c.lawTitle = JsonRead::textFormOrEmpty(item, "lawTitle");
            c.articleNumber = JsonRead::textFormOrEmpty(item, "articleNumber");
            // An id that is missing or unreadable was read as 0, and a law cannot be looked up by
            // it.
            if (c.lawId > 0)
                list.append(std::move(c));
        }
    } catch (const std::exception &error) {
        qCDebug(lcApp).noquote() << "Answer citations unreadable: " + errorText(error);
    }
    return list;
}

// _index is built from the member _laws, because the parameter has been moved from by then.
// Members are initialized in declaration order, so _laws has to be declared before _index.
CitationResolver::CitationResolver(QList<LibraryLaw> laws,
                                   QHash<qint64, QList<LibraryArticle>> articles,
                                   QList<ServerCitation> server, QHash<qint64, QStringList> notes)
    : _hasLaws(true), _laws(std::move(laws)), _index(_laws), _articles(std::move(articles)),
      _server(std::move(server)) {
    for (auto it = notes.cbegin(); it != notes.cend(); ++it) {
        QStringList normal;
        normal.reserve(it.value().size());
        for (const QString &number : it.value())
            normal.append(normalizeNoteNumber(number));
        _notes.insert(it.key(), std::move(normal));
    }
    // _normalTitles runs parallel to _laws, and _lawById stores positions in it, so _laws must not
    // be reordered afterwards. If an id occurs twice, the later position wins.
    _normalTitles.reserve(_laws.size());
    for (qsizetype i = 0; i < _laws.size(); ++i) {
        _normalTitles.append(normalizeLawTitle(_laws[i].title));
        _lawById.insert(_laws[i].id, i);
    }
    // Each index gives positions in the article list it was built from. A law whose articles were
    // not loaded gets no index, which resolve takes as not checked.
    for (auto it = _articles.cbegin(); it != _articles.cend(); ++it)
        _numbers.insert(it.key(), ArticleNumberIndex(it.value()));
}

// The index and titles must describe the same laws in the same order, since the position the index
// returns is used to read titles.
CitationResolver::LawHit CitationResolver::_scan(const QString &written, const LawTitleIndex &index,
                                                 const QList<QString> &titles) const {
    // The title as written may run on into the sentence ("قانون مدنی است که"): each longer
    // run of its words is tried. The longest that is a title of the library wins; else the
    // longest that one title starts with or holds; else the shortest that holds a title.
    LawHit exact;
    LawHit partial;
    LawHit holds;
    const QList<qsizetype> ends = wordEnds(written);
    for (qsizetype end : ends) {
        const QString run = written.left(end);
        const LawTitleMatch match = index.match(run);
        if (!match)
            continue;
        // Runs grow word by word, so overwriting the hit leaves the longest exact one.
        if (match.kind == LawTitleMatch::Kind::exact) {
            exact = {match.index, end};
            continue;
        }
        // The leading word for "law" is dropped before the containment test, so a run can also
        // match inside a title where other words stand between.
        QString core = normalizeLawTitle(run);
        if (core.startsWith(lawWord + u' '))
            core = core.mid(lawWord.size() + 1);
        // partial is overwritten and ends as the longest run, while holds is set once and keeps
        // the shortest.
        if (titles[match.index].contains(core))
            partial = {match.index, end};
        else if (holds.index < 0)
            holds = {match.index, end};
    }
    if (exact.index >= 0)
        return exact;
    if (partial.index >= 0)
        return partial;
    return holds;
}

CitationResolver::LawHit CitationResolver::_law(const Citation &citation) const {
    if (citation.lawTitle.isEmpty())
        return {};
    // The key is the title as written. Failed lookups are cached too, which holds because the laws
    // and the server list do not change after construction.
    if (const auto cached = _hits.constFind(citation.lawTitle); cached != _hits.cend())
        return *cached;
    LawHit hit = _scan(citation.lawTitle, _index, _normalTitles);
    if (hit.index < 0) {
        // No law or several: the law the server says it cited, when the title fits it.
        for (const ServerCitation &server : _server) {
            const auto at = _lawById.constFind(server.lawId);
            if (at == _lawById.cend())
                continue;
            // An index of this one law cannot be ambiguous between laws. Its positions refer to
            // the one-law list, so the hit below takes *at, the position in _laws, and only the
            // written end from the scan.
            const LawTitleIndex one(QList<LibraryLaw>{_laws[*at]});
            LawHit single = _scan(citation.lawTitle, one, {_normalTitles[*at]});
            if (single.index >= 0) {
                hit = {*at, single.writtenEnd};
                break;
            }
        }
    }
    _hits.insert(citation.lawTitle, hit);
    return hit;
}

// Lists each law once, in the order of first mention, which is also the order in which load
// fetches the articles.
QList<qint64> CitationResolver::lawsNamed(const QList<Citation> &citations) const {
    QList<qint64> ids;
    QSet<qint64> seen;
    for (const Citation &citation : citations) {
        const LawHit hit = _law(citation);
        if (hit.index < 0)
            continue;
        const qint64 id = _laws[hit.index].id;
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    return ids;
}

QList<ResolvedCitation> CitationResolver::resolve(const QList<Citation> &citations) const {
    QList<ResolvedCitation> out;
    out.reserve(citations.size());
    for (const Citation &citation : citations) {
        ResolvedCitation r;
        r.citation = citation;
        r.end = citation.end;
        // Remains notChecked without a law list, and also when the law is known but its articles
        // were not loaded, so a failed read is not reported as a wrong citation.
        CitationStatus lawStatus = CitationStatus::notChecked;
        const ArticleNumberIndex *numbers = nullptr;
        const QList<LibraryArticle> *articles = nullptr;
        if (_hasLaws) {
            const LawHit hit = _law(citation);
            if (hit.index >= 0) {
                const LibraryLaw &law = _laws[hit.index];
                r.lawId = law.id;
                r.libraryTitle = law.title;
                // writtenEnd counts from the start of the title, so a title at 20 with a match of
                // 10 characters ends at 30. Without a title position the citation's own end is
                // kept.
                if (citation.titleStart >= 0)
                    r.end = citation.titleStart + hit.writtenEnd;
                if (const auto n = _numbers.constFind(law.id); n != _numbers.cend()) {
                    numbers = &*n;
                    articles = &*_articles.constFind(law.id);
                    lawStatus = CitationStatus::verified;
                }
            } else {
                lawStatus = CitationStatus::lawNotFound;
                if (citation.titleStart >= 0)
                    r.end = citation.titleStart + unknownTitleLength(citation.lawTitle);
            }
        }
        const qsizetype count = citation.articles.size();
        for (qsizetype i = 0; i < count; ++i) {
            const CitedNumber &cited = citation.articles[i];
            ResolvedArticle a;
            a.number = cited.number;
            if (cited.start >= 0) {
                // The first article's span reaches back to the start of the citation and the last
                // one's runs on to its end. With a citation from 5 to 30 and two-character numbers
                // at 10 and 15, the spans are 5 to 12 and 15 to 30.
                a.start = i == 0 ? citation.start : cited.start;
                const qsizetype end = i == count - 1 ? r.end : cited.start + cited.length;
                // The end may have been moved back to the end of the title, so the length is kept
                // from going negative.
                a.length = std::max<qsizetype>(0, end - a.start);
            }
            a.status = lawStatus;
            a.note = citation.note;
            if (numbers) {
                const qsizetype found = numbers->find(cited.number);
                if (found >= 0) {
                    a.articleId = (*articles)[found].id;
                } else {
                    a.status = CitationStatus::noSuchArticle;
                }
            }
            if (a.status == CitationStatus::verified && a.note) {
                const auto notes = _notes.constFind(a.articleId);
                // The note is judged only if this article's notes were read; otherwise the article
                // stays verified.
                if (notes != _notes.cend() && !holdsNote(*notes, *a.note)) {
                    a.status = CitationStatus::noSuchNote;
                    a.articleId = 0; // nothing of the library to open for it
                }
            }
            r.articles.append(std::move(a));
        }
        out.append(std::move(r));
    }
    return out;
}

// Picks verified articles cited with a note whose notes are not held yet, each once. The input
// should come from resolve with the articles loaded, because without them nothing is verified.
QList<qint64> CitationResolver::notesWanted(const QList<ResolvedCitation> &resolved) const {
    QList<qint64> ids;
    QSet<qint64> seen;
    for (const ResolvedCitation &citation : resolved) {
        for (const ResolvedArticle &a : citation.articles) {
            if (a.status != CitationStatus::verified || !a.note || _notes.contains(a.articleId) ||
                seen.contains(a.articleId))
                continue;
            seen.insert(a.articleId);
            ids.append(a.articleId);
        }
    }
    return ids;
}

// Searches the articles of all loaded laws one by one. The pointer refers to this resolver's own
// data, so it must not outlive the resolver; an unknown id gives nullptr.
const LibraryArticle *CitationResolver::article(qint64 articleId) const {
    for (auto it = _articles.cbegin(); it != _articles.cend(); ++it) {
        for (const LibraryArticle &a : it.value()) {
            if (a.id == articleId)
                return &a;
        }
    }
    return nullptr;
}

// The parameters are taken by value because the coroutine still needs them after it has been
// suspended, when a caller's references could be gone.
QCoro::Task<std::shared_ptr<CitationResolver>>
CitationResolver::load(QList<Citation> citations, QList<ServerCitation> server,
                       std::function<bool()> wanted) {
    LawCatalog &catalog = LawCatalog::instance();
    QList<LibraryLaw> laws;
    try {
        laws = co_await catalog.laws();
    } catch (const std::exception &error) {
        qCDebug(lcApp).noquote() << "Law list for citations failed: " + errorText(error);
        // A resolver without laws leaves each citation as notChecked.
        co_return std::make_shared<CitationResolver>();
    }
    // This resolver has no articles and serves only to name laws. It gets the same server list as
    // the final one, so both match titles alike.
    QList<qint64> needed = CitationResolver(laws, {}, server).lawsNamed(citations);
    QHash<qint64, QList<LibraryArticle>> articles;
    for (qint64 lawId : needed) {
        // Asked again before each read, so a result no longer wanted ends the loading early with
        // an empty resolver.
        if (!wanted())
            co_return std::make_shared<CitationResolver>();
        try {
            QList<LibraryArticle> list = co_await catalog.articles(lawId);
            articles.insert(lawId, std::move(list));
        } catch (const std::exception &error) {
            // The law is left without articles and the loop goes on, so one failed read does not
            // cost the other laws their check.
            qCDebug(lcApp).noquote() << "Articles for citations failed: " + errorText(error);
        }
    }
    // The notes of the articles cited with one: each article's own page of the library.
    QHash<qint64, QStringList> notes;
    QList<qint64> noted;
    if (!articles.isEmpty()) {
        // Articles must be resolved first, as the ids whose notes are needed come from the
        // verified ones. Copies are passed because the originals go into the final resolver.
        const CitationResolver articlesOnly(laws, articles, server);
        noted = articlesOnly.notesWanted(articlesOnly.resolve(citations));
    }
    // At most maxNoteReads pages are read; articles beyond that stay verified with their notes
    // unjudged.
    for (qsizetype i = 0; i < noted.size() && i < maxNoteReads; ++i) {
        if (!wanted())
            co_return std::make_shared<CitationResolver>();
        try {
            QStringList numbers = co_await catalog.noteNumbers(noted[i]);
            notes.insert(noted[i], std::move(numbers));
        } catch (const std::exception &error) {
            qCDebug(lcApp).noquote() << "Article notes for citations failed: " + errorText(error);
        }
    }
    co_return std::make_shared<CitationResolver>(std::move(laws), std::move(articles),
                                                 std::move(server), std::move(notes));
}

} // namespace kelvora
