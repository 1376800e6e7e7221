// Answer HTML prepared for a document: no crash, no undefined behaviour, and what the
// preparation promises: every piece complete (each element it opens it closes, in order),
// nesting and tables within the caps, and no more text out than a small multiple of what came
// in. Small limits, so that short inputs reach every cap.

#include "fuzz_input.h"

#include "utils/answer_html.h"

#include <QStringList>

using namespace kelvora;

namespace {

const AnswerHtmlLimits limits = [] {
    AnswerHtmlLimits small;
    small.maxDepth = 6;
    small.maxTableDepth = 2;
    small.chunkLength = 64;
    small.shownLength = 256;
    small.maxTagLength = 200;
    return small;
}();

bool isLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isNameChar(QChar c) {
    return isLetter(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u':';
}

bool isVoid(const QString &name) {
    static const QStringList names = {"area", "base",  "br",     "col",    "embed",
                                      "hr",   "img",   "input",  "keygen", "link",
                                      "meta", "param", "source", "track",  "wbr"};
    return names.contains(name);
}

// Reads a piece as a document would and checks its shape; the reason when it is wrong.
QString shapeFault(const QString &piece) {
    QStringList open;
    int tables = 0;
    qsizetype i = 0;
    while (i < piece.size()) {
        if (piece[i] != u'<') {
            ++i;
            continue;
        }
        const bool closing = i + 1 < piece.size() && piece[i + 1] == u'/';
        qsizetype at = i + (closing ? 2 : 1);
        if (at >= piece.size() || !isLetter(piece[at]))
            return QStringLiteral("a '<' that starts no tag");
        QString name;
        while (at < piece.size() && isNameChar(piece[at]))
            name += piece[at++].toLower();
        // To the end of the tag, every quote read as opening a value (the most eager reading).
        QChar quote;
        for (; at < piece.size(); ++at) {
            const QChar c = piece[at];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                break;
            }
        }
        if (at >= piece.size())
            return QStringLiteral("an unclosed tag");
        i = at + 1;
        if (closing) {
            if (open.isEmpty() || open.last() != name)
                return QStringLiteral("end tag </%1> out of order").arg(name);
            open.removeLast();
            if (name == QLatin1String("table"))
                --tables;
            continue;
        }
        if (name == QLatin1String("style")) {
            const qsizetype end = piece.indexOf(QLatin1String("</style>"), i);
            if (end < 0)
                return QStringLiteral("an unclosed style sheet");
            if (piece.mid(i, end - i).contains(u'@'))
                return QStringLiteral("a style sheet rule left in");
            i = end + 8;
            continue;
        }
        if (name == QLatin1String("script") || name == QLatin1String("link") ||
            name == QLatin1String("meta") || name == QLatin1String("base"))
            return QStringLiteral("a <%1> left in").arg(name);
        if (isVoid(name))
            continue;
        open.append(name);
        if (name == QLatin1String("table") && ++tables > limits.maxTableDepth)
            return QStringLiteral("tables nested too deep");
        if (open.size() > limits.maxDepth + 4 * limits.maxTableDepth)
            return QStringLiteral("nested too deep");
    }
    if (!open.isEmpty())
        return QStringLiteral("<%1> left open").arg(open.last());
    return QString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString html = FuzzInput::text(data, size);
    const QStringList pieces = AnswerHtml::prepare(html, limits);
    qsizetype total = 0;
    for (const QString &piece : pieces) {
        if (piece.isEmpty())
            FuzzInput::fail("an empty piece", html);
        const QString fault = shapeFault(piece);
        if (!fault.isEmpty())
            FuzzInput::fail(qPrintable(fault), piece);
        total += piece.size();
    }
    if (total > 3 * html.size() + 1024)
        FuzzInput::fail("the prepared answer grew far past its source", html);
    return 0;
}
