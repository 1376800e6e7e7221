#include "models/library_text_utils.h"
#include "utils/persian_digits.h"

namespace kelvora {

namespace {

// White space as the query field can produce it: what Qt calls space, and the byte-order mark
// some keyboards paste.
bool isBlank(QChar c) {
    return c.isSpace() || c.unicode() == 0xFEFF;
}

QChar normalChar(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 0x06F0 && u <= 0x06F9)
        return QChar(u'0' + (u - 0x06F0));
    if (u >= 0x0660 && u <= 0x0669)
        return QChar(u'0' + (u - 0x0660));
    if (u == 0x064A || u == 0x0649)
        return QChar(0x06CC);
    if (u == 0x0643)
        return QChar(0x06A9);
    if (u == 0x200C)
        return QChar(u' ');
    return c;
}

} // namespace

QString normalizeLawSearch(const QString &text) {
    // One pass instead of four replacements: the article picker runs this on every keystroke.
    QString out;
    out.reserve(text.size());
    bool pendingBlank = false;
    for (const QChar raw : text) {
        const QChar c = normalChar(raw);
        if (isBlank(c)) {
            pendingBlank = !out.isEmpty();
            continue;
        }
        if (pendingBlank) {
            out.append(u' ');
            pendingBlank = false;
        }
        out.append(c);
    }
    return out;
}

std::optional<QString> librarySourceLabel(const std::optional<QString> &sourceType) {
    if (!sourceType)
        return std::nullopt;
    const QString type = sourceType->trimmed().toLower();
    if (type == QLatin1String("amended"))
        return QStringLiteral("اصلاحی");
    if (type == QLatin1String("added"))
        return QStringLiteral("الحاقی");
    if (type == QLatin1String("cancelled"))
        return QStringLiteral("لغو شده");
    if (type == QLatin1String("repealed"))
        return QStringLiteral("نسخ شده");
    if (type == QLatin1String("annulled"))
        return QStringLiteral("ابطال شده");
    return std::nullopt;
}

QString libraryArticleLabel(const QString &number) {
    if (number.startsWith(QStringLiteral("ماده")))
        return number;
    return QStringLiteral("ماده ") + number;
}

} // namespace kelvora
