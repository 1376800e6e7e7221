#include "utils/html_text_utils.h"

#include <array>
#include <span>
#include <string_view>

namespace kelvora {

// Each step is its own linear scan over the output of the one before, matching tags by hand
// in the way the patterns they stand for would ("<\s*br\s*/?\s*>" and the like): a later step
// sees the line breaks an earlier one wrote, exactly as successive replacements would, and a
// 200 KB answer converts in about a millisecond without any backtracking.
namespace {

// The white space of "\s" in the patterns the steps are written as.
bool isPatternSpace(char16_t c) {
    switch (c) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u' ':
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// White space removed when a line or the result is trimmed.
bool isTrimSpace(char16_t c) {
    return isPatternSpace(c) || c == 0x0085;
}

QString trimmedText(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimSpace(text[begin].unicode()))
        ++begin;
    while (end > begin && isTrimSpace(text[end - 1].unicode()))
        --end;
    return text.mid(begin, end - begin).toString();
}

char16_t asciiLower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

// True when `name` (lower-case ASCII) stands at `pos`, compared without regard to ASCII case.
bool hasNameAt(QStringView text, qsizetype pos, std::string_view name) {
    if (pos + qsizetype(name.size()) > text.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (asciiLower(text[pos + qsizetype(i)].unicode()) != char16_t(name[i]))
            return false;
    return true;
}

qsizetype skipSpaces(QStringView text, qsizetype pos) {
    while (pos < text.size() && isPatternSpace(text[pos].unicode()))
        ++pos;
    return pos;
}

// The block names of the paragraph-like tags, tried in this order.
constexpr std::array<std::string_view, 12> blockNames = {
    "p", "div", "section", "article", "li", "tr", "h1", "h2", "h3", "h4", "h5", "h6"};
// Tags of lists and tables removed without a line break of their own.
constexpr std::array<std::string_view, 9> listAndTableNames = {
    "ul", "ol", "table", "tbody", "thead", "tfoot", "tr", "td", "th"};

// Runs `matcher` at every '<' (from left to right, a match consuming its text) and writes
// `replacement` in place of each match. `matcher` returns the end of the match or -1.
template <typename Matcher>
QString replaceTags(const QString &text, QStringView replacement, Matcher matcher) {
    QString out;
    out.reserve(text.size());
    const QStringView view(text);
    qsizetype copied = 0;
    qsizetype pos = view.indexOf(u'<');
    while (pos >= 0) {
        const qsizetype end = matcher(view, pos);
        if (end < 0) {
            pos = view.indexOf(u'<', pos + 1);
            continue;
        }
        out.append(view.mid(copied, pos - copied));
        out.append(replacement);
        copied = end;
        pos = view.indexOf(u'<', end);
    }
    out.append(view.mid(copied));
    return out;
}

// Position just after the first '>' at or after `pos`, or -1. `noCloseFrom` remembers where
// a search already found none, so scanning many unclosed '<' stays linear.
struct CloseFinder {
    qsizetype noCloseFrom = -1;
    qsizetype after(QStringView text, qsizetype pos) {
        if (noCloseFrom >= 0 && pos >= noCloseFrom)
            return -1;
        const qsizetype close = text.indexOf(u'>', pos);
        if (close < 0) {
            noCloseFrom = pos;
            return -1;
        }
        return close + 1;
    }
};

// "<\s*br\s*/?\s*>"
qsizetype matchLineBreak(QStringView text, qsizetype pos) {
    qsizetype i = skipSpaces(text, pos + 1);
    if (!hasNameAt(text, i, "br"))
        return -1;
    i = skipSpaces(text, i + 2);
    if (i < text.size() && text[i] == u'/')
        i = skipSpaces(text, i + 1);
    return (i < text.size() && text[i] == u'>') ? i + 1 : -1;
}

// "</\s*(block names)\s*>"
qsizetype matchBlockEnd(QStringView text, qsizetype pos) {
    if (pos + 1 >= text.size() || text[pos + 1] != u'/')
        return -1;
    const qsizetype nameStart = skipSpaces(text, pos + 2);
    for (std::string_view name : blockNames) {
        if (!hasNameAt(text, nameStart, name))
            continue;
        const qsizetype i = skipSpaces(text, nameStart + qsizetype(name.size()));
        if (i < text.size() && text[i] == u'>')
            return i + 1;
    }
    return -1;
}

// "<\s*(one of names)[^>]*>"
qsizetype matchOpening(QStringView text, qsizetype pos, std::span<const std::string_view> names,
                       CloseFinder &closer) {
    const qsizetype nameStart = skipSpaces(text, pos + 1);
    for (std::string_view name : names)
        if (hasNameAt(text, nameStart, name))
            return closer.after(text, nameStart + qsizetype(name.size()));
    return -1;
}

// The decimal character references "&#(\d+);" decoded; a code outside Unicode stays as it was.
QString decodeDecimalReferences(const QString &text) {
    QString out;
    out.reserve(text.size());
    const QStringView view(text);
    qsizetype copied = 0;
    qsizetype pos = view.indexOf(u"&#");
    while (pos >= 0) {
        qsizetype i = pos + 2;
        char32_t code = 0;
        bool inRange = true;
        while (i < view.size() && view[i] >= u'0' && view[i] <= u'9') {
            code = code * 10 + char32_t(view[i].unicode() - u'0');
            if (code > 0x10FFFF) {
                inRange = false;
                code = 0x10FFFF + 1; // keeps the value bounded; the reference stays anyway
            }
            ++i;
        }
        if (i > pos + 2 && i < view.size() && view[i] == u';' && inRange) {
            out.append(view.mid(copied, pos - copied));
            if (QChar::requiresSurrogates(code)) {
                out.append(QChar(QChar::highSurrogate(code)));
                out.append(QChar(QChar::lowSurrogate(code)));
            } else {
                out.append(QChar(char16_t(code)));
            }
            copied = i + 1;
            pos = view.indexOf(u"&#", copied);
        } else {
            pos = view.indexOf(u"&#", pos + 1);
        }
    }
    out.append(view.mid(copied));
    return out;
}

// Trimmed lines, each non-empty one followed by a line break; a run of empty lines between
// text becomes one blank line, and leading empty lines vanish.
QString joinLines(const QString &text) {
    QString out;
    out.reserve(text.size());
    const QStringView view(text);
    bool previousEmpty = false;
    qsizetype start = 0;
    while (start <= view.size()) {
        qsizetype end = view.indexOf(u'\n', start);
        if (end < 0)
            end = view.size();
        const QString line = trimmedText(view.mid(start, end - start));
        if (!line.isEmpty()) {
            out.append(line);
            out.append(u'\n');
            previousEmpty = false;
        } else {
            if (!previousEmpty && !out.isEmpty())
                out.append(u'\n');
            previousEmpty = true;
        }
        start = end + 1;
    }
    return out;
}

// Every run of three or more line breaks shortened to two.
QString collapseBreakRuns(const QString &text) {
    QString out;
    out.reserve(text.size());
    qsizetype run = 0;
    for (QChar c : text) {
        if (c == u'\n') {
            if (++run <= 2)
                out.append(c);
        } else {
            run = 0;
            out.append(c);
        }
    }
    return out;
}

} // namespace

QString HtmlTextUtils::plainTextFromHtml(const QString &html) {
    if (trimmedText(html).isEmpty())
        return QString();

    const QStringView newline = u"\n";
    QString text = replaceTags(html, newline, matchLineBreak);
    text = replaceTags(text, newline, matchBlockEnd);
    {
        CloseFinder closer;
        text = replaceTags(text, {}, [&](QStringView view, qsizetype pos) {
            return matchOpening(view, pos, blockNames, closer);
        });
    }
    {
        CloseFinder closer;
        text = replaceTags(text, {}, [&](QStringView view, qsizetype pos) {
            return matchOpening(view, pos, listAndTableNames, closer);
        });
    }
    {
        // "<[^>]+>": at least one character between the brackets.
        CloseFinder closer;
        text = replaceTags(text, {}, [&](QStringView view, qsizetype pos) -> qsizetype {
            if (pos + 1 >= view.size() || view[pos + 1] == u'>')
                return -1;
            return closer.after(view, pos + 1);
        });
    }

    // One after the other over the whole text, so "&amp;lt;" ends up as "<".
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    text = decodeDecimalReferences(text);

    return trimmedText(collapseBreakRuns(joinLines(text)));
}

} // namespace kelvora
