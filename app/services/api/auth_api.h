#pragma once

#include "kelvora_export.h"

#include "models/general/api_result.h"
#include "models/user/send_otp_response.h"
#include "models/user/verify_otp_request.h"
#include "models/user/verify_otp_response.h"
#include "services/StorageServices/user_storage_service.h"
#include "services/api/api_service_base.h"

#include <QCoroTask>
#include <QString>

namespace kelvora {

// Sign-in traffic: asking for a one-time code by SMS and exchanging it for a bearer token.
// Both calls turn every failure into an error result with a Persian message, so the sign-in
// screen only shows the message; neither ever raises.
class KELVORA_CORE_EXPORT AuthApi : public ApiServiceBase {
public:
    QCoro::Task<ApiResult<SendOtpResponse>> sendOtp(QString phoneNumber, QString deviceId);
    // On success the signed-in user is stored and the session-expired signal cleared.
    QCoro::Task<ApiResult<VerifyOtpResponse>> verifyOtp(VerifyOtpRequest request);

    static QString connectionErrorMessage() { return QStringLiteral("خطا در ارتباط با سرور"); }
    static QString invalidCodeMessage() { return QStringLiteral("کد تایید نامعتبر است"); }

private:
    UserStorageService _userStorage;
};

} // namespace kelvora
