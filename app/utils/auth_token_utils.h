#pragma once

#include "kelvora_export.h"

#include <QDateTime>
#include <QString>

namespace kelvora {

// Local check of a bearer token's expiry. The signature is not verified here: the server
// does that; the client only avoids starting a session it knows to be over.
class KELVORA_CORE_EXPORT AuthTokenUtils {
public:
    // True when the token is malformed, has no usable "exp", or "exp" is not after now (UTC).
    // Never throws.
    static bool isExpired(const QString &token);
    static bool isExpired(const QString &token, const QDateTime &now);
};

} // namespace kelvora
