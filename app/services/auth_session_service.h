#pragma once

#include "kelvora_export.h"

#include <QObject>

namespace kelvora {

// The process-wide session-expired signal; the signed-in shell returns to sign-in on it.
class KELVORA_CORE_EXPORT AuthSessionService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool sessionExpired READ sessionExpired NOTIFY sessionExpiredChanged)
public:
    static AuthSessionService &instance();
    bool sessionExpired() const { return _sessionExpired; }
    // Sets the signal; listeners are told only on a change.
    void expireSession();
    // Clears the signal; listeners are told only on a change.
    void reset();

Q_SIGNALS:
    void sessionExpiredChanged(bool expired);

private:
    AuthSessionService() = default;
    bool _sessionExpired = false;
};

} // namespace kelvora
