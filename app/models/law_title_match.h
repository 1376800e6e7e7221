#pragma once

#include "kelvora_export.h"

#include "models/library_article.h"
#include "models/library_law.h"

#include <QHash>
#include <QList>
#include <QString>

namespace kelvora {

// How a law named in running text or typed in a search ("قانون مدنی", "مدنی", a title cut short
// or spelled with Arabic letters, half-spaces or other digits) is found among the library's laws.
struct KELVORA_CORE_EXPORT LawTitleMatch {
    enum class Kind {
        none,        // no law fits
        exact,       // the same title in the library's normal form
        prefix,      // the one law whose title starts with what was written (a cut title)
        containment, // the one law whose title holds what was written, or the longest title
                     // that the written text holds
        ambiguous,   // several laws fit equally; none is chosen
    };
    Kind kind = Kind::none;
    qsizetype index = -1; // into the laws given; -1 unless a law was chosen

    explicit operator bool() const { return index >= 0; }
};

// The laws prepared once for many look-ups: the palette asks on every keystroke and an answer
// may name a law many times.
class KELVORA_CORE_EXPORT LawTitleIndex {
public:
    LawTitleIndex() = default;
    explicit LawTitleIndex(const QList<LibraryLaw> &laws);

    // Tries, in order: the same normal form (with or without a leading "قانون" and a closing
    // note in brackets), the one title that starts with the text, the one title holding the
    // text from the start of a word, the longest title held by the text. Anything shorter than
    // two letters, or only "قانون", matches nothing.
    LawTitleMatch match(const QString &written) const;

    qsizetype size() const { return _titles.size(); }

private:
    struct Title {
        QString full; // normal form
        QString core; // normal form without "قانون " and a closing "(...)"
    };
    QList<Title> _titles;
};

KELVORA_CORE_EXPORT LawTitleMatch matchLawTitle(const QString &written,
                                                const QList<LibraryLaw> &laws);

// The normal form in which titles are compared (see normalizeLawSearch), with the marks that
// often close a title in running text («», quotes, punctuation) taken off the ends.
KELVORA_CORE_EXPORT QString normalizeLawTitle(const QString &title);

// The normal form of an article number: digits in ASCII, a leading "ماده"/"مادهٔ" dropped, blanks
// as one ("12 مکرر").
KELVORA_CORE_EXPORT QString normalizeArticleNumber(const QString &number);

// The article of `articles` whose number, as the library writes it, is `written` in the normal
// form above; -1 when there is none.
KELVORA_CORE_EXPORT qsizetype matchArticleNumber(const QString &written,
                                                 const QList<LibraryArticle> &articles);

// The articles of one law prepared for many look-ups by number (the citations of a long answer):
// the same answers as matchArticleNumber, without normalizing every number again.
class KELVORA_CORE_EXPORT ArticleNumberIndex {
public:
    ArticleNumberIndex() = default;
    explicit ArticleNumberIndex(const QList<LibraryArticle> &articles);

    // The first article whose number is `written` in the normal form; -1 when there is none.
    qsizetype find(const QString &written) const;

private:
    QHash<QString, qsizetype> _byNumber;
};

} // namespace kelvora
