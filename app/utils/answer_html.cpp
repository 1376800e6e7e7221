#include "utils/answer_html.h"

#include <QHash>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace kelvora {

namespace {

char16_t asciiLower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

bool isAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isNameChar(char16_t c) {
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u':';
}

bool isSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

constexpr std::array<std::string_view, 15> voidNames = {
    "area",   "base", "br",   "col",   "embed",  "hr",    "img", "input",
    "keygen", "link", "meta", "param", "source", "track", "wbr"};
// Dropped with what they hold: nothing in them is text to read.
constexpr std::array<std::string_view, 7> droppedWithContent = {
    "script", "title", "noscript", "template", "iframe", "object", "xmp"};
// Dropped alone: head-only tags that the document would keep open, or follow.
constexpr std::array<std::string_view, 6> droppedTags = {"link", "meta", "base",
                                                         "html", "head", "body"};
constexpr std::array<std::string_view, 9> tableParts = {
    "tr", "td", "th", "tbody", "thead", "tfoot", "caption", "colgroup", "col"};
// Starting one of these closes an open paragraph.
constexpr std::array<std::string_view, 30> closesParagraph = {
    "address",    "article", "aside",   "blockquote", "details", "div",  "dl",  "fieldset",
    "figcaption", "figure",  "footer",  "form",       "h1",      "h2",   "h3",  "h4",
    "h5",         "h6",      "header",  "hr",         "main",    "menu", "nav", "ol",
    "p",          "pre",     "section", "summary",    "table",   "ul"};
// Where the search for an open paragraph stops.
constexpr std::array<std::string_view, 6> paragraphScope = {"td",     "th",     "table",
                                                            "button", "object", "caption"};
// Blocks whose text, once their tags are dropped, still starts a new line.
constexpr std::array<std::string_view, 24> lineBlocks = {
    "p",          "div", "li",      "tr",      "table",  "ul",     "ol",    "dl",
    "dt",         "dd",  "h1",      "h2",      "h3",     "h4",     "h5",    "h6",
    "blockquote", "pre", "section", "article", "header", "footer", "aside", "figure"};

// What the preparer needs to know of an element, by name.
enum Kind : unsigned {
    isVoid = 1u << 0,
    droppedWithText = 1u << 1,
    droppedAlone = 1u << 2,
    tablePart = 1u << 3,
    endsParagraph = 1u << 4,
    paragraphLimit = 1u << 5,
    lineBlock = 1u << 6,
    // Elements whose end tag may be left out, in groups that end one another...
    paragraph = 1u << 7,
    item = 1u << 8,
    definition = 1u << 9,
    cell = 1u << 10,
    row = 1u << 11,
    section = 1u << 12,
    option = 1u << 13,
    // ...and where the search for an open one stops.
    listLimit = 1u << 14,
    definitionLimit = 1u << 15,
    rowLimit = 1u << 16,
    sectionLimit = 1u << 17,
    tableLimit = 1u << 18,
    selectLimit = 1u << 19,
};
constexpr unsigned impliedGroups = paragraph | item | definition | cell | row | section | option;

template <size_t N>
void mark(QHash<QString, unsigned> &kinds, const std::array<std::string_view, N> &names,
          unsigned kind) {
    for (std::string_view name : names)
        kinds[QString::fromLatin1(name.data(), qsizetype(name.size()))] |= kind;
}

unsigned kindOf(const QString &name) {
    static const QHash<QString, unsigned> kinds = [] {
        QHash<QString, unsigned> table;
        mark(table, voidNames, isVoid);
        mark(table, droppedWithContent, droppedWithText);
        mark(table, droppedTags, droppedAlone);
        mark(table, tableParts, tablePart);
        mark(table, closesParagraph, endsParagraph);
        mark(table, paragraphScope, paragraphLimit);
        mark(table, lineBlocks, lineBlock);
        mark(table, std::array<std::string_view, 1>{"p"}, paragraph);
        mark(table, std::array<std::string_view, 1>{"li"}, item);
        mark(table, std::array<std::string_view, 2>{"dt", "dd"}, definition);
        mark(table, std::array<std::string_view, 2>{"td", "th"}, cell);
        mark(table, std::array<std::string_view, 1>{"tr"}, row);
        mark(table, std::array<std::string_view, 3>{"tbody", "thead", "tfoot"}, section);
        mark(table, std::array<std::string_view, 1>{"option"}, option);
        mark(table, std::array<std::string_view, 3>{"ul", "ol", "table"}, listLimit);
        mark(table, std::array<std::string_view, 2>{"dl", "table"}, definitionLimit);
        mark(table, std::array<std::string_view, 2>{"tr", "table"}, rowLimit);
        mark(table, std::array<std::string_view, 4>{"tbody", "thead", "tfoot", "table"},
             sectionLimit);
        mark(table, std::array<std::string_view, 1>{"table"}, tableLimit);
        mark(table, std::array<std::string_view, 1>{"select"}, selectLimit);
        return table;
    }();
    return kinds.value(name);
}

struct OpenElement {
    QString name;
    QString startTag; // as written, to open it again in the next piece
    unsigned kind = 0;
    bool kept = false;
};

} // namespace

class AnswerHtmlPreparer {
public:
    AnswerHtmlPreparer(const QString &html, const AnswerHtmlLimits &limits)
        : _in(html), _limits(limits) {}

    // Reads on until a piece is complete; none once the input is used up.
    std::optional<QString> next() {
        while (_pieces.isEmpty() && !_finished) {
            if (_pos < _in.size()) {
                if (_in[_pos] == u'<')
                    _markup();
                else
                    _text();
                continue;
            }
            _closeAll();
            if (!_piece.isEmpty())
                _pieces.append(_piece);
            _piece.clear();
            _finished = true;
        }
        if (_pieces.isEmpty())
            return std::nullopt;
        return _pieces.takeFirst();
    }

private:
    // ---- output ------------------------------------------------------------------------

    void _emit(QStringView text) {
        if (text.isEmpty())
            return;
        _piece += text;
        _lastWasBreak = false;
    }

    void _emit(QLatin1String text) {
        _piece += text;
        _lastWasBreak = false;
    }

    void _emitBreak() {
        if (_lastWasBreak)
            return;
        _piece += QLatin1String("<br>");
        _lastWasBreak = true;
    }

    // Ends the piece once it is long enough: at once where no kept element is open, else, past
    // twice the length, by closing the open elements here and opening them again after.
    void _maybeEndPiece() {
        if (_piece.size() < _limits.chunkLength)
            return;
        if (_keptDepth > 0 && _piece.size() < 2 * _limits.chunkLength)
            return;
        _endPiece();
    }

    // Ends the piece here; false when the open elements are too long to open again.
    bool _endPiece() {
        QString reopen;
        QString close;
        for (const OpenElement &element : _stack) {
            if (element.kept) {
                reopen += element.startTag;
                close.prepend(QLatin1String("</") + element.name + QLatin1Char('>'));
            }
        }
        // Opening long tags again in every piece would multiply them: such a piece goes on.
        if (reopen.size() > _limits.chunkLength / 2)
            return false;
        _piece += close;
        _pieces.append(_piece);
        _piece = reopen;
        _lastWasBreak = false;
        return true;
    }

    // ---- elements ----------------------------------------------------------------------

    void _popTo(size_t index) {
        while (_stack.size() > index) {
            const OpenElement &top = _stack.back();
            if (top.kept) {
                _piece += QLatin1String("</");
                _piece += top.name;
                _piece += QLatin1Char('>');
                _lastWasBreak = false;
                --_keptDepth;
                if (top.name == QLatin1String("table"))
                    --_keptTables;
            } else if (top.kind & lineBlock) {
                _emitBreak();
            }
            if (top.name == QLatin1String("table"))
                _tables.pop_back();
            _count(top.kind, -1);
            --_openCount[top.name]; // kept at zero: the next such element reuses the entry
            _stack.pop_back();
        }
    }

    void _closeAll() { _popTo(0); }

    void _count(unsigned kind, int change) {
        for (unsigned bit = 0; bit < 32; ++bit)
            if (kind & impliedGroups & (1u << bit))
                _openByGroup[bit] += change;
    }

    // The index of the nearest open element of the `group`, searching down from the top and
    // stopping at any element of `limit`; -1 when there is none. The search goes no further
    // than the depth that is kept anyway, so deep input costs no more per tag than shallow.
    qsizetype _nearest(unsigned group, unsigned limit) const {
        bool anyOpen = false;
        for (unsigned bit = 0; bit < 32; ++bit)
            anyOpen = anyOpen || ((group & (1u << bit)) && _openByGroup[bit] > 0);
        if (!anyOpen)
            return -1;
        const qsizetype last = qMax<qsizetype>(0, qsizetype(_stack.size()) - searchLimit);
        for (qsizetype i = qsizetype(_stack.size()) - 1; i >= last; --i) {
            if (_stack[size_t(i)].kind & group)
                return i;
            if (_stack[size_t(i)].kind & limit)
                return -1;
        }
        return -1;
    }

    // The end tags HTML leaves out: a new item ends the open one, a block ends a paragraph.
    void _closeImplied(unsigned kind) {
        static constexpr std::array<std::pair<unsigned, unsigned>, 6> groups = {
            {{item, listLimit},
             {definition, definitionLimit},
             {cell, rowLimit},
             {row, sectionLimit},
             {section, tableLimit},
             {option, selectLimit}}};
        for (const auto &[group, limit] : groups) {
            if (kind & group) {
                const qsizetype at = _nearest(group, limit);
                if (at >= 0)
                    _popTo(size_t(at));
            }
        }
        if (kind & endsParagraph) {
            const qsizetype at = _nearest(paragraph, paragraphLimit);
            if (at >= 0)
                _popTo(size_t(at));
        }
    }

    // Whether the table an element belongs to was kept (false outside any table).
    bool _inKeptTable() const { return !_tables.empty() && _tables.back(); }

    void _startTag(const QString &name, QStringView tag, bool dropTag) {
        const unsigned kind = kindOf(name);
        _closeImplied(kind);
        if (kind & droppedAlone)
            return;
        bool keep = !dropTag;
        if (keep) {
            if (kind & tablePart) // the parts of a kept table stay with it, up to a ceiling
                keep = _inKeptTable() &&
                       _keptDepth < _limits.maxDepth + partsPerTable * _limits.maxTableDepth;
            else if (name == QLatin1String("table"))
                keep = _keptDepth < _limits.maxDepth && _keptTables < _limits.maxTableDepth;
            else
                keep = (kind & isVoid) || _keptDepth < _limits.maxDepth;
        }
        if (kind & isVoid) {
            if (keep)
                _emit(tag);
            else if (name == QLatin1String("br") || name == QLatin1String("hr"))
                _emitBreak();
            return;
        }
        OpenElement element{name, keep ? tag.toString() : QString(), kind, keep};
        if (keep) {
            _emit(tag);
            ++_keptDepth;
            if (name == QLatin1String("table"))
                ++_keptTables;
        } else if (kind & lineBlock) {
            _emitBreak();
        } else if (kind & cell) {
            _emit(u" ");
        }
        if (name == QLatin1String("table"))
            _tables.push_back(keep);
        _count(kind, +1);
        ++_openCount[name];
        _stack.push_back(std::move(element));
    }

    void _endTag(const QString &name) {
        // Whatever the walk passes is closed, so each element is walked over once.
        for (qsizetype i = _openCount.value(name) > 0 ? qsizetype(_stack.size()) - 1 : -1; i >= 0;
             --i) {
            if (_stack[size_t(i)].name == name) {
                _popTo(size_t(i));
                return;
            }
        }
        // An end tag with nothing open to end: dropped, so every piece stays complete.
        if (name == QLatin1String("br") || name == QLatin1String("p"))
            _emitBreak();
    }

    // ---- reading -----------------------------------------------------------------------

    qsizetype _find(QLatin1String needle, qsizetype from) const {
        return _in.indexOf(needle, from, Qt::CaseInsensitive);
    }

    // The end of a tag starting at `from` (just past '>'), quotes respected; -1 when unclosed.
    qsizetype _tagEnd(qsizetype from) const {
        char16_t quote = 0;
        for (qsizetype i = from; i < _in.size(); ++i) {
            const char16_t c = _in[i].unicode();
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == u'"' || c == u'\'') {
                // Only a quote that opens an attribute value counts.
                qsizetype back = i - 1;
                while (back > from && isSpace(_in[back].unicode()))
                    --back;
                if (back > from && _in[back] == u'=')
                    quote = c;
            } else if (c == u'>') {
                return i + 1;
            }
        }
        return -1;
    }

    // True when reading every quote in the tag as opening a value ends the tag at the same
    // place: a document that reads quotes more eagerly than HTML does ("<b='>") cannot then
    // take the tags after it for part of this one.
    bool _quotesAgree(qsizetype from, qsizetype end) const {
        char16_t quote = 0;
        for (qsizetype i = from; i < end; ++i) {
            const char16_t c = _in[i].unicode();
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                return i + 1 == end;
            }
        }
        return false;
    }

    void _markup() {
        const qsizetype start = _pos;
        if (_in.mid(start, 4) == QLatin1String("<!--")) {
            const qsizetype end = _in.indexOf(QLatin1String("-->"), start + 4);
            _pos = end < 0 ? _in.size() : end + 3;
            return;
        }
        const char16_t next = start + 1 < _in.size() ? _in[start + 1].unicode() : 0;
        if (next == u'!' || next == u'?') {
            const qsizetype end = _in.indexOf(u'>', start);
            _pos = end < 0 ? _in.size() : end + 1;
            return;
        }
        const bool closing = next == u'/';
        const qsizetype nameStart = start + (closing ? 2 : 1);
        if (nameStart >= _in.size() || !isAsciiLetter(_in[nameStart].unicode())) {
            _emit(QLatin1String("&lt;"));
            _pos = start + 1;
            _maybeEndPiece();
            return;
        }
        qsizetype nameEnd = nameStart;
        while (nameEnd < _in.size() && isNameChar(_in[nameEnd].unicode()))
            ++nameEnd;
        QString name = _in.mid(nameStart, nameEnd - nameStart);
        for (QChar &c : name)
            c = QChar(asciiLower(c.unicode()));
        const qsizetype end = _tagEnd(nameEnd);
        if (end < 0) { // an unclosed tag swallows the rest, as in a browser
            _pos = _in.size();
            return;
        }
        _pos = end;
        if (closing) {
            _endTag(name);
        } else if (kindOf(name) & droppedWithText) {
            _skipRawText(name);
        } else if (name == QLatin1String("style")) {
            _style(end);
        } else {
            _startTag(name, QStringView(_in).mid(start, end - start),
                      end - start > _limits.maxTagLength || !_quotesAgree(nameEnd, end));
        }
        _maybeEndPiece();
    }

    // Past the end tag of a raw-text element (or to the end when it has none).
    void _skipRawText(const QString &name) {
        const QString endTag = QLatin1String("</") + name;
        qsizetype end = _in.indexOf(endTag, _pos, Qt::CaseInsensitive);
        while (end >= 0 && end + endTag.size() < _in.size() &&
               isNameChar(_in[end + endTag.size()].unicode()))
            end = _in.indexOf(endTag, end + 1, Qt::CaseInsensitive);
        if (end < 0) {
            _pos = _in.size();
            return;
        }
        const qsizetype close = _in.indexOf(u'>', end);
        _pos = close < 0 ? _in.size() : close + 1;
    }

    // A style sheet is kept without its "@" rules (imports, fonts, media blocks).
    void _style(qsizetype bodyStart) {
        _skipRawText(QStringLiteral("style"));
        qsizetype bodyEnd = _in.lastIndexOf(QLatin1String("</"), _pos - 1);
        if (bodyEnd < bodyStart)
            bodyEnd = _pos;
        const QStringView body = QStringView(_in).mid(bodyStart, bodyEnd - bodyStart);
        QString kept;
        for (qsizetype i = 0; i < body.size(); ++i) {
            if (body[i] != u'@' && body[i] != u'\\') {
                kept += body[i];
                continue;
            }
            // Up to the end of the statement, or past the block it opens.
            int depth = 0;
            for (; i < body.size(); ++i) {
                if (body[i] == u'{') {
                    ++depth;
                } else if (body[i] == u'}') {
                    if (--depth <= 0)
                        break;
                } else if (body[i] == u';' && depth == 0) {
                    break;
                }
            }
        }
        if (kept.size() > _limits.maxTagLength)
            return;
        _emit(QLatin1String("<style>") + kept + QLatin1String("</style>"));
    }

    void _text() {
        qsizetype end = _in.indexOf(u'<', _pos);
        if (end < 0)
            end = _in.size();
        while (_pos < end) {
            // Too little room left for a sensible cut: the piece ends first, if it can.
            if (2 * _limits.chunkLength - _piece.size() < minimumCut &&
                _piece.size() >= _limits.chunkLength)
                _endPiece();
            const qsizetype left = 2 * _limits.chunkLength - _piece.size();
            const qsizetype room = left >= minimumCut ? left : _limits.chunkLength;
            qsizetype cut = qMin(end, _pos + room);
            if (cut < end) {
                // At a space near the limit if there is one, never inside a character reference
                // or a surrogate pair.
                for (qsizetype back = cut; back > _pos && cut - back < 64; --back) {
                    if (isSpace(_in[back - 1].unicode())) {
                        cut = back;
                        break;
                    }
                }
                const qsizetype tail = qMin<qsizetype>(32, cut - _pos);
                const QStringView last = QStringView(_in).mid(cut - tail, tail);
                const qsizetype amp = last.lastIndexOf(u'&');
                if (amp >= 0 && !last.mid(amp).contains(u';') && cut - tail + amp > _pos)
                    cut = cut - tail + amp;
                if (cut > _pos && cut < _in.size() && _in[cut].isLowSurrogate())
                    --cut;
                if (cut <= _pos)
                    cut = qMin(end, _pos + room);
            }
            _emit(QStringView(_in).mid(_pos, cut - _pos));
            _pos = cut;
            _maybeEndPiece();
        }
    }

    const QString _in;
    const AnswerHtmlLimits _limits;
    qsizetype _pos = 0;
    bool _finished = false;
    static constexpr qsizetype searchLimit = 256;
    static constexpr qsizetype minimumCut = 256;
    static constexpr int partsPerTable = 4; // section, row, cell and one more

    std::vector<OpenElement> _stack;
    std::vector<bool> _tables;          // kept or not, per open table
    QHash<QString, int> _openCount;     // open elements by name
    std::array<int, 32> _openByGroup{}; // open elements per group of implied end tags
    int _keptDepth = 0;
    int _keptTables = 0;
    bool _lastWasBreak = false;
    QString _piece;
    QStringList _pieces; // complete, not yet handed out
};

AnswerHtmlReader::AnswerHtmlReader(const QString &html, const AnswerHtmlLimits &limits)
    : _preparer(std::make_unique<AnswerHtmlPreparer>(html, limits)) {}

AnswerHtmlReader::~AnswerHtmlReader() = default;

std::optional<QString> AnswerHtmlReader::next() {
    return _preparer->next();
}

QStringList AnswerHtml::prepare(const QString &html, const AnswerHtmlLimits &limits) {
    QStringList pieces;
    AnswerHtmlReader reader(html, limits);
    while (std::optional<QString> piece = reader.next())
        pieces.append(std::move(*piece));
    return pieces;
}

QString AnswerHtml::flattened(const QString &html, const AnswerHtmlLimits &limits) {
    return prepare(html, limits).join(QString());
}

} // namespace kelvora
