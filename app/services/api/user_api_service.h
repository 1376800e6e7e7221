#pragma once

#include "kelvora_export.h"

#include "models/user/user_profile_model.h"
#include "services/api/api_service_base.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace kelvora {

// Reads and updates the signed-in user's profile. Failures are raised (StateError with the
// server's message or the call's default, or a transport/format error); callers decide.
class KELVORA_CORE_EXPORT UserApiService : public ApiServiceBase {
public:
    // None when the server answers 401 or 403 (a 401 has also ended the local session).
    // `accessToken` replaces the stored token for this one request.
    QCoro::Task<std::optional<UserProfileModel>>
    getUserProfile(std::optional<QString> accessToken = std::nullopt);
    // True exactly when the server confirms with "data": true. The names are sent as given.
    QCoro::Task<bool> updateUserProfile(QString firstName, QString lastName);
};

} // namespace kelvora
