/*
 * Converts ASCII and Arabic-Indic digits to Persian ones, and digits of the three sets to their
 * values, by the offset from each set's zero.
 */
#include "utils/persian_digits.h"

namespace kelvora {

namespace PersianDigits {

QString number(qint64 value) {
    return of(QString::number(value));
}

QString of(const QString &text) {
    QString result = text;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        // The offset carries over: '7' is 7 past '0' and becomes U+06F7.
        if (u >= u'0' && u <= u'9')
            c = QChar(char16_t(0x06F0 + (u - u'0')));
        else if (u >= 0x0660 && u <= 0x0669)
            c = QChar(char16_t(0x06F0 + (u - 0x0660)));
    }
    return result;
}

int valueOf(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= 0x06F0 && u <= 0x06F9)
        return u - 0x06F0;
    if (u >= 0x0660 && u <= 0x0669)
        return u - 0x0660;
    return -1;
}

} // namespace PersianDigits

} // namespace kelvora
