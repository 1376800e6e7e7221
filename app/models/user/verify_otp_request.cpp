#include "models/user/verify_otp_request.h"

namespace kelvora {

Json VerifyOtpRequest::toJson() const {
    Json json = Json::object();
    json["phoneNumber"] = phoneNumber.toStdString();
    json["otpCode"] = otpCode.toStdString();
    json["deviceId"] = deviceId.toStdString();
    if (clientPlatform)
        json["clientPlatform"] = clientPlatform->toStdString();
    return json;
}

} // namespace kelvora
