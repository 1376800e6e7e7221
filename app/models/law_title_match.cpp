#include "models/law_title_match.h"

#include "models/library_text_utils.h"

namespace kelvora {

namespace {

const QString lawWord = QStringLiteral("قانون");

bool isEdgeMark(QChar c) {
    switch (c.unicode()) {
    case u'«':
    case u'»':
    case u'"':
    case u'\'':
    case u'“':
    case u'”':
    case u'،':
    case u'؛':
    case u'.':
    case u',':
    case u';':
    case u':':
    case u'؟':
    case u'?':
    case u'!':
    case u' ':
        return true;
    default:
        return false;
    }
}

QString withoutEdgeMarks(const QString &text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isEdgeMark(text.at(from)))
        ++from;
    while (to > from && isEdgeMark(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

// The title without its leading "قانون " and a closing note in brackets ("(متن آزمایشی)").
QString coreOf(const QString &normal) {
    QString core = normal;
    if (core.startsWith(lawWord + u' '))
        core = core.mid(lawWord.size() + 1);
    if (core.endsWith(u')')) {
        const qsizetype open = core.lastIndexOf(u'(');
        if (open > 0)
            core = core.left(open).trimmed();
    }
    return core;
}

// `needle` found in `hay` beginning at the start of a word.
bool holdsFromWordStart(const QString &hay, const QString &needle) {
    for (qsizetype at = hay.indexOf(needle); at >= 0; at = hay.indexOf(needle, at + 1)) {
        if (at == 0 || hay.at(at - 1) == u' ' || hay.at(at - 1) == u'(')
            return true;
    }
    return false;
}

// `needle` found in `hay` as whole words.
bool holdsWords(const QString &hay, const QString &needle) {
    for (qsizetype at = hay.indexOf(needle); at >= 0; at = hay.indexOf(needle, at + 1)) {
        const qsizetype end = at + needle.size();
        const bool startOk = at == 0 || hay.at(at - 1) == u' ';
        const bool endOk = end == hay.size() || hay.at(end) == u' ';
        if (startOk && endOk)
            return true;
    }
    return false;
}

// One choice when exactly one candidate fits, ambiguous for more, none for none.
LawTitleMatch single(const QList<qsizetype> &candidates, LawTitleMatch::Kind kind) {
    if (candidates.size() == 1)
        return {kind, candidates.front()};
    if (candidates.size() > 1)
        return {LawTitleMatch::Kind::ambiguous, -1};
    return {};
}

} // namespace

QString normalizeLawTitle(const QString &title) {
    return withoutEdgeMarks(normalizeLawSearch(title));
}

QString normalizeArticleNumber(const QString &number) {
    QString normal = normalizeLawSearch(number);
    for (const QString &word : {QStringLiteral("مادهٔ"), QStringLiteral("ماده")}) {
        if (normal.startsWith(word)) {
            normal = normal.mid(word.size()).trimmed();
            break;
        }
    }
    return normal;
}

LawTitleIndex::LawTitleIndex(const QList<LibraryLaw> &laws) {
    _titles.reserve(laws.size());
    for (const LibraryLaw &law : laws) {
        const QString full = normalizeLawTitle(law.title);
        _titles.append({full, coreOf(full)});
    }
}

LawTitleMatch LawTitleIndex::match(const QString &written) const {
    const QString w = normalizeLawTitle(written);
    const QString wCore = coreOf(w);
    if (wCore.size() < 2 || w == lawWord)
        return {};

    QList<qsizetype> found;
    for (qsizetype i = 0; i < _titles.size(); ++i) {
        if (_titles[i].full == w || _titles[i].core == wCore)
            found.append(i);
    }
    if (!found.isEmpty())
        return found.size() == 1 ? LawTitleMatch{LawTitleMatch::Kind::exact, found.front()}
                                 : LawTitleMatch{LawTitleMatch::Kind::ambiguous, -1};

    for (qsizetype i = 0; i < _titles.size(); ++i) {
        if (_titles[i].full.startsWith(w) || _titles[i].core.startsWith(wCore))
            found.append(i);
    }
    if (!found.isEmpty())
        return single(found, LawTitleMatch::Kind::prefix);

    for (qsizetype i = 0; i < _titles.size(); ++i) {
        if (holdsFromWordStart(_titles[i].core, wCore))
            found.append(i);
    }
    if (!found.isEmpty())
        return single(found, LawTitleMatch::Kind::containment);

    // The written text runs on past the title ("قانون مدنی مصوب ۱۳۰۷"): the longest title it
    // holds, when no other title of that length is held too.
    qsizetype best = -1;
    qsizetype bestLength = 0;
    bool tie = false;
    for (qsizetype i = 0; i < _titles.size(); ++i) {
        const QString &core = _titles[i].core;
        if (core.size() < 2 || !holdsWords(wCore, core))
            continue;
        if (core.size() > bestLength) {
            best = i;
            bestLength = core.size();
            tie = false;
        } else if (core.size() == bestLength) {
            tie = true;
        }
    }
    if (best < 0)
        return {};
    if (tie)
        return {LawTitleMatch::Kind::ambiguous, -1};
    return {LawTitleMatch::Kind::containment, best};
}

LawTitleMatch matchLawTitle(const QString &written, const QList<LibraryLaw> &laws) {
    return LawTitleIndex(laws).match(written);
}

qsizetype matchArticleNumber(const QString &written, const QList<LibraryArticle> &articles) {
    const QString w = normalizeArticleNumber(written);
    if (w.isEmpty())
        return -1;
    for (qsizetype i = 0; i < articles.size(); ++i) {
        if (normalizeArticleNumber(articles[i].number) == w)
            return i;
    }
    return -1;
}

namespace {

// Most numbers are plain ASCII digits, already in the normal form: no copy is made of them.
QString normalNumber(const QString &number) {
    bool plain = !number.isEmpty();
    for (const QChar c : number)
        plain = plain && c >= u'0' && c <= u'9';
    return plain ? number : normalizeArticleNumber(number);
}

} // namespace

ArticleNumberIndex::ArticleNumberIndex(const QList<LibraryArticle> &articles) {
    _byNumber.reserve(articles.size());
    for (qsizetype i = 0; i < articles.size(); ++i) {
        const QString number = normalNumber(articles[i].number);
        if (!number.isEmpty() && !_byNumber.contains(number))
            _byNumber.insert(number, i);
    }
}

qsizetype ArticleNumberIndex::find(const QString &written) const {
    const QString w = normalNumber(written);
    if (w.isEmpty())
        return -1;
    return _byNumber.value(w, -1);
}

} // namespace kelvora
