/*
 * Keeps one process-wide flag, changed before its signal goes out; repeated expireSession calls
 * stay silent until reset clears it.
 */
#include "services/auth_session_service.h"

namespace kelvora {

AuthSessionService &AuthSessionService::instance() {
    static AuthSessionService service;
    return service;
}

void AuthSessionService::expireSession() {
    if (_sessionExpired)
        return;
    _sessionExpired = true;
    Q_EMIT sessionExpiredChanged(true);
}

void AuthSessionService::reset() {
    if (!_sessionExpired)
        return;
    _sessionExpired = false;
    Q_EMIT sessionExpiredChanged(false);
}

} // namespace kelvora
