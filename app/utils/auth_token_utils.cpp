#include "utils/auth_token_utils.h"

#include "utils/json_read.h"

#include <QByteArray>
#include <QStringList>

namespace kelvora {

namespace {

// Latest instant a timestamp may name, in seconds since the epoch (100 000 000 days); a
// later "exp" is out of range and so counts as expired.
constexpr qint64 latestSeconds = 8'640'000'000'000;

// Pads with "=" up to a multiple of four, as Base64 decoding requires.
QString normalizeBase64(QString text) {
    while (text.size() % 4 != 0)
        text += u'=';
    return text;
}

bool expiredAt(const QString &token, const QDateTime &now) {
    const QStringList parts = token.split(u'.');
    if (parts.size() != 3)
        return true;
    auto decoded = QByteArray::fromBase64Encoding(normalizeBase64(parts[1]).toLatin1(),
                                                  QByteArray::Base64UrlEncoding |
                                                      QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return true;
    const Json payload = JsonRead::parse(decoded.decoded);
    if (!payload.is_object())
        return true;
    qint64 exp = JsonRead::lenientInteger(JsonRead::member(payload, "exp"), 0);
    if (exp <= 0 || exp > latestSeconds)
        return true;
    return now.toMSecsSinceEpoch() >= exp * 1000;
}

} // namespace

bool AuthTokenUtils::isExpired(const QString &token) {
    return isExpired(token, QDateTime::currentDateTimeUtc());
}

bool AuthTokenUtils::isExpired(const QString &token, const QDateTime &now) {
    try {
        return expiredAt(token, now);
    } catch (...) {
        return true;
    }
}

} // namespace kelvora
