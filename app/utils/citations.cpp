#include "utils/citations.h"

#include "utils/persian_digits.h"

namespace kelvora {

namespace {

constexpr char16_t zwnj = 0x200C;
constexpr char16_t hamzaAbove = 0x0654;
// A title in brackets ("(متن آزمایشی)") is read when it closes this soon.
constexpr qsizetype maxBracketLength = 40;
// No title runs longer than this, whatever its words.
constexpr qsizetype maxTitleLength = 200;

const QString articleWord = QStringLiteral("ماده");
const QString articlesWord = QStringLiteral("مواد");
const QString noteWord = QStringLiteral("تبصره");
const QString lawWord = QStringLiteral("قانون");
const QString repeatedWord = QStringLiteral("مکرر");
const QString numberWord = QStringLiteral("شماره");
const QString andWord = QStringLiteral("و");
const QString toWord = QStringLiteral("تا");
// Words after "قانون" that point back at the law named before.
const QStringList sameLawWords = {
    QStringLiteral("همان قانون"),   QStringLiteral("قانون مذکور"),
    QStringLiteral("قانون یادشده"), QStringLiteral("قانون یاد شده"),
    QStringLiteral("قانون فوق"),    QStringLiteral("قانون فوق‌الذکر"),
    QStringLiteral("همین قانون")};

bool isDigit(QChar c) {
    return PersianDigits::valueOf(c) >= 0;
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c.isMark() || c.unicode() == zwnj;
}

// Blanks inside a line: a line or paragraph break ends what a citation can span.
bool isInlineBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == 0x00A0 || u == 0x202F || u == 0x2009 || u == 0xFEFF;
}

bool isSentenceEnd(QStringView text, qsizetype at) {
    const char16_t u = text.at(at).unicode();
    if (u == u'\n' || u == u'\r' || u == 0x2029 || u == u'؟' || u == u'?' || u == u'!')
        return true;
    if (u == u'.' || u == 0x06D4) // a point between digits is a decimal, not an end
        return !(at + 1 < text.size() && isDigit(text.at(at + 1)) && at > 0 &&
                 isDigit(text.at(at - 1)));
    return false;
}

// Marks that end a law's title in running text.
bool endsTitle(QChar c) {
    switch (c.unicode()) {
    case u'.':
    case u'،':
    case u'؛':
    case u':':
    case u'؟':
    case u'?':
    case u'!':
    case u';':
    case u',':
    case u'«':
    case u'»':
    case u'"':
    case u'\n':
    case u'\r':
    case u')':
    case 0x2029:
    case 0x06D4:
        return true;
    default:
        return false;
    }
}

class Scanner {
public:
    explicit Scanner(QStringView text) : _text(text) {}

    bool atWordStart(qsizetype at) const { return at == 0 || !isWordChar(_text.at(at - 1)); }

    // `word` written at `at` and ending there as a word (digits may follow at once).
    bool wordAt(qsizetype at, const QString &word) const {
        if (!_text.sliced(at).startsWith(word))
            return false;
        const qsizetype end = at + word.size();
        return end >= _text.size() || !isWordChar(_text.at(end)) || isDigit(_text.at(end));
    }

    // A keyword with the endings Persian spelling gives it ("مادهٔ", "ماده‌ی"); the
    // position after it, or -1.
    qsizetype keywordEnd(qsizetype at, const QString &word) const {
        if (!_text.sliced(at).startsWith(word))
            return -1;
        qsizetype end = at + word.size();
        if (end < _text.size() && _text.at(end).unicode() == hamzaAbove)
            ++end;
        else if (end + 1 < _text.size() && _text.at(end).unicode() == zwnj &&
                 _text.at(end + 1) == u'ی')
            end += 2;
        if (end < _text.size() && isWordChar(_text.at(end)) && !isDigit(_text.at(end)))
            return -1;
        return end;
    }

    qsizetype skipBlanks(qsizetype at) const {
        while (at < _text.size() && isInlineBlank(_text.at(at)))
            ++at;
        return at;
    }

    // An article number at `at`: one to maxArticleDigits digits of one kind or another, not
    // starting with 0, not part of a date, a decimal or a longer run, optionally "مکرر".
    std::optional<CitedNumber> number(qsizetype at, qsizetype *after) const {
        qsizetype end = at;
        while (end < _text.size() && isDigit(_text.at(end)))
            ++end;
        const qsizetype digits = end - at;
        if (digits == 0 || digits > maxArticleDigits || PersianDigits::valueOf(_text.at(at)) == 0)
            return std::nullopt;
        if (end < _text.size()) {
            const QChar next = _text.at(end);
            if (isWordChar(next))
                return std::nullopt; // "۱۰م", "10px"
            const char16_t u = next.unicode();
            const bool joiner = u == u'/' || u == u'-' || u == u'.' || u == u':' || u == 0x066B ||
                                u == 0x066C || u == u'٫' || u == u'_';
            if (joiner && end + 1 < _text.size() && isDigit(_text.at(end + 1)))
                return std::nullopt; // a date, a time, a decimal, a phone number in groups
        }
        CitedNumber cited;
        cited.start = at;
        for (qsizetype i = at; i < end; ++i)
            cited.number.append(QChar(u'0' + PersianDigits::valueOf(_text.at(i))));
        const qsizetype afterBlank = skipBlanks(end);
        if (afterBlank > end && wordAt(afterBlank, repeatedWord)) {
            end = afterBlank + repeatedWord.size();
            cited.number += u' ' + repeatedWord;
        }
        cited.length = end - at;
        *after = end;
        return cited;
    }

    // One or more numbers joined by "،", "," or "و", or a range with "تا".
    qsizetype numbers(qsizetype at, QList<CitedNumber> *out) const {
        qsizetype after = 0;
        std::optional<CitedNumber> first = number(at, &after);
        if (!first)
            return -1;
        out->append(*first);
        for (;;) {
            qsizetype p = skipBlanks(after);
            if (p >= _text.size())
                break;
            bool range = false;
            if (_text.at(p) == u'،' || _text.at(p) == u',') {
                p = skipBlanks(p + 1);
                if (wordAt(p, andWord))
                    p = skipBlanks(p + andWord.size());
            } else if (wordAt(p, andWord)) {
                p = skipBlanks(p + andWord.size());
            } else if (wordAt(p, toWord)) {
                p = skipBlanks(p + toWord.size());
                range = true;
            } else {
                break;
            }
            qsizetype next = 0;
            std::optional<CitedNumber> more = p < _text.size() ? number(p, &next) : std::nullopt;
            if (!more)
                break;
            if (range)
                expandRange(out, *more);
            out->append(*more);
            after = next;
        }
        return after;
    }

    static void expandRange(QList<CitedNumber> *out, const CitedNumber &to) {
        bool fromOk = false;
        bool toOk = false;
        const int from = out->back().number.toInt(&fromOk);
        const int last = to.number.toInt(&toOk);
        if (!fromOk || !toOk || last <= from || last - from > maxRangeSpan)
            return;
        for (int n = from + 1; n < last; ++n)
            out->append({QString::number(n), -1, 0});
    }

    // "قانون ..." from `at`: the words up to a mark that ends a title; empty when no title.
    qsizetype titleEnd(qsizetype at) const {
        if (!wordAt(at, lawWord) || !atWordStart(at))
            return -1;
        qsizetype end = at + lawWord.size();
        qsizetype lastWordEnd = end;
        int words = 1;
        const qsizetype limit = std::min(_text.size(), at + maxTitleLength);
        qsizetype p = end;
        while (p < limit && words < maxTitleWords) {
            const qsizetype wordStart = skipBlanks(p);
            if (wordStart >= limit)
                break;
            const QChar c = _text.at(wordStart);
            if (c == u'(') {
                const qsizetype close = _text.indexOf(u')', wordStart);
                if (close < 0 || close - wordStart > maxBracketLength)
                    break;
                bool clean = true;
                for (qsizetype i = wordStart + 1; i < close && clean; ++i)
                    clean = !endsTitle(_text.at(i));
                if (!clean)
                    break;
                lastWordEnd = p = close + 1;
                ++words;
                continue;
            }
            if (endsTitle(c) || isSentenceEnd(_text, wordStart))
                break;
            if (keywordEnd(wordStart, articleWord) >= 0 ||
                keywordEnd(wordStart, articlesWord) >= 0 || keywordEnd(wordStart, noteWord) >= 0)
                break;
            qsizetype wordEnd = wordStart;
            while (wordEnd < limit && !isInlineBlank(_text.at(wordEnd)) &&
                   !endsTitle(_text.at(wordEnd)) && _text.at(wordEnd) != u'(')
                ++wordEnd;
            if (wordEnd == wordStart)
                break;
            lastWordEnd = p = wordEnd;
            ++words;
        }
        return lastWordEnd;
    }

    // A phrase of sameLawWords at `at`; the position after it, or -1.
    qsizetype sameLawEnd(qsizetype at) const {
        for (const QString &phrase : sameLawWords) {
            if (atWordStart(at) && wordAt(at, phrase))
                return at + phrase.size();
        }
        return -1;
    }

    // A citation starting at `at` (a word start); the position to go on from, or -1.
    qsizetype citation(qsizetype at, Citation *out) const {
        Citation c;
        c.start = at;
        qsizetype p = -1;
        if (qsizetype noteEnd = keywordEnd(at, noteWord); noteEnd >= 0) {
            qsizetype after = 0;
            std::optional<CitedNumber> note = number(skipBlanks(noteEnd), &after);
            if (!note)
                return -1;
            const qsizetype article = skipBlanks(after);
            const qsizetype articleEnd = keywordEnd(article, articleWord);
            if (articleEnd < 0)
                return -1; // a note of an article not named here
            c.note = note->number;
            qsizetype numberEnd = 0;
            std::optional<CitedNumber> cited = number(afterNumberWord(articleEnd), &numberEnd);
            if (!cited)
                return -1;
            c.articles.append(*cited);
            p = numberEnd;
        } else {
            qsizetype keyEnd = keywordEnd(at, articleWord);
            if (keyEnd < 0)
                keyEnd = keywordEnd(at, articlesWord);
            if (keyEnd < 0)
                return -1;
            p = numbers(afterNumberWord(keyEnd), &c.articles);
            if (p < 0)
                return -1;
        }
        c.end = p;
        const qsizetype lawAt = skipBlanks(p);
        if (lawAt < _text.size()) {
            if (const qsizetype same = sameLawEnd(lawAt); same >= 0) {
                c.sameLaw = true;
                c.end = same;
            } else if (const qsizetype title = titleEnd(lawAt); title >= 0) {
                c.titleStart = lawAt;
                c.lawTitle = _text.sliced(lawAt, title - lawAt).toString();
            }
        }
        *out = std::move(c);
        return out->titleStart >= 0 ? out->titleStart : out->end;
    }

    qsizetype afterNumberWord(qsizetype keyEnd) const {
        const qsizetype p = skipBlanks(keyEnd);
        if (p < _text.size() && wordAt(p, numberWord))
            return skipBlanks(p + numberWord.size());
        return p;
    }

    // Sentence ends between `from` and `to`, counted up to two.
    int sentenceEnds(qsizetype from, qsizetype to) const {
        int ends = 0;
        for (qsizetype i = from; i < to && ends < 2; ++i)
            ends += isSentenceEnd(_text, i) ? 1 : 0;
        return ends;
    }

private:
    QStringView _text;
};

} // namespace

QList<Citation> recognizeCitations(QStringView text) {
    QList<Citation> found;
    const Scanner scan(text);
    qsizetype named = -1; // the last citation kept
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t u = text.at(i).unicode();
        if ((u != u'م' && u != u'ت') || !scan.atWordStart(i)) {
            ++i;
            continue;
        }
        Citation c;
        const qsizetype next = scan.citation(i, &c);
        if (next < 0) {
            ++i;
            continue;
        }
        const bool nearNamed = named >= 0 && scan.sentenceEnds(found[named].end, c.start) <= 1;
        if (c.lawTitle.isEmpty()) {
            // "همان قانون" points back whatever lies between; a law left out only within the
            // sentence after the last one named.
            if (named >= 0 && (c.sameLaw || nearNamed)) {
                c.lawTitle = found[named].lawTitle;
                c.sameLaw = true;
            } else {
                i = std::max(next, i + 1);
                continue;
            }
        }
        found.append(std::move(c));
        named = found.size() - 1;
        i = std::max(next, i + 1);
    }
    return found;
}

} // namespace kelvora
