#pragma once

#include <QDateTime>
#include <QString>

// Local check of a bearer token's expiry. The signature is not verified here: the server
// does that; the client only avoids starting a session it knows to be over.
class AuthTokenUtils {
public:
    // True when the token is malformed, has no usable "exp", or "exp" is not after now (UTC).
    // Never throws.
    static bool isExpired(const QString &token);
    static bool isExpired(const QString &token, const QDateTime &now);
};
