#pragma once

#include "kelvora_export.h"

#include "models/law_title_match.h"
#include "models/library_article.h"
#include "models/library_law.h"
#include "utils/citations.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>
#include <optional>

namespace kelvora {

enum class CitationStatus {
    verified,      // the law and the article are in the library
    noSuchArticle, // the law is, the article is not
    noSuchNote,    // the law and the article are, the cited note of the article is not
    lawNotFound,   // no law of the library fits the title
    notChecked,    // the library could not be read (an error, a time-out)
};

// One article the server says its answer cites. A hint only: the library decides.
struct KELVORA_CORE_EXPORT ServerCitation {
    qint64 articleId = 0;
    qint64 lawId = 0;
    QString lawTitle;
    QString articleNumber;

    // The answer's "citations" as the server sent them (a JSON list in its text form);
    // anything unreadable gives none.
    static QList<ServerCitation> listFromText(const std::optional<QString> &text);
};

struct KELVORA_CORE_EXPORT ResolvedArticle {
    QString number;
    // The stretch of text marked for this article: the first from the citation's first word,
    // the last up to the end of the law's title; -1 for the articles inside a range.
    qsizetype start = -1;
    qsizetype length = 0;
    CitationStatus status = CitationStatus::notChecked;
    qint64 articleId = 0; // when verified
    // The note cited ("تبصره ۲ ماده ۵": "2"), as the citation writes it; the status says
    // whether the article has it where the library gave the article's notes.
    std::optional<QString> note;
};

struct KELVORA_CORE_EXPORT ResolvedCitation {
    Citation citation;
    qsizetype end = 0; // the end of the whole mark, the law's title as far as the library has it
    std::optional<qint64> lawId;
    QString libraryTitle; // the law's title in the library, when found
    QList<ResolvedArticle> articles;
};

// Finds cited articles in the law library: each title by its normal form (then the one title
// that starts with or holds it, see LawTitleIndex), cut where the library's title ends, and each
// article by its number as the library writes it. What the server says it cited helps only
// where the title fits no law or several; every result is checked against the library.
// Look-ups are cached: one resolver is used on one thread at a time.
class KELVORA_CORE_EXPORT CitationResolver {
public:
    // Nothing known: every citation is not checked.
    CitationResolver() = default;
    // The laws and the article lists read so far; a law whose list is missing leaves its
    // articles not checked.
    // `notes` holds the numbers of the notes of articles (by id) as the library writes them; a
    // cited note of an article not in it is checked at the article's level only.
    CitationResolver(QList<LibraryLaw> laws, QHash<qint64, QList<LibraryArticle>> articles,
                     QList<ServerCitation> server = {}, QHash<qint64, QStringList> notes = {});

    bool hasLaws() const { return _hasLaws; }
    // The laws `citations` name, in order, once each (the article lists to read).
    QList<qint64> lawsNamed(const QList<Citation> &citations) const;
    QList<ResolvedCitation> resolve(const QList<Citation> &citations) const;
    // The verified articles of `resolved` cited with a note whose notes are not held (to read
    // them), in order, once each.
    QList<qint64> notesWanted(const QList<ResolvedCitation> &resolved) const;
    // The article of the library with this id among the lists held, or null.
    const LibraryArticle *article(qint64 articleId) const;

    // The laws and article lists of the session (LawCatalog) for these citations: a library
    // that fails or times out gives a resolver that checks nothing (or nothing of one law's
    // articles); it never throws. Once `wanted` says no (the screen asking went away), no
    // further list is asked for.
    static QCoro::Task<std::shared_ptr<CitationResolver>> load(
        QList<Citation> citations, QList<ServerCitation> server,
        std::function<bool()> wanted = [] { return true; });

private:
    struct LawHit {
        qsizetype index = -1;     // into _laws
        qsizetype writtenEnd = 0; // how much of the title as written is the law's
        bool operator==(const LawHit &) const = default;
    };
    LawHit _law(const Citation &citation) const;
    LawHit _scan(const QString &written, const LawTitleIndex &index,
                 const QList<QString> &titles) const;

    bool _hasLaws = false;
    QList<LibraryLaw> _laws;
    QList<QString> _normalTitles;
    LawTitleIndex _index;
    QHash<qint64, qsizetype> _lawById;
    QHash<qint64, QList<LibraryArticle>> _articles;
    QHash<qint64, ArticleNumberIndex> _numbers;
    QList<ServerCitation> _server;
    QHash<qint64, QStringList> _notes;    // normal forms, by article id
    mutable QHash<QString, LawHit> _hits; // by the title as written
};

// Stretch of a not-found title that is marked: up to a word that cannot be in a title, at most
// a few words.
KELVORA_CORE_EXPORT qsizetype unknownTitleLength(const QString &written);

// The normal form of a note's number: ASCII digits, a leading "تبصره" dropped ("تبصره ۲": "2");
// empty for a note the library numbers not (the one note of an article: "تبصره").
KELVORA_CORE_EXPORT QString normalizeNoteNumber(const QString &number);
// Whether `cited` (a note number read from a citation) is one of `notes` (normal forms): by
// its number, or the first when the article has one note and numbers it not.
KELVORA_CORE_EXPORT bool holdsNote(const QStringList &notes, const QString &cited);

// At most this many articles have their notes read for one answer; the notes of others cited
// are checked at the article's level.
inline constexpr int maxNoteReads = 20;

} // namespace kelvora
