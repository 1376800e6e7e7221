#include "models/user/verify_otp_response.h"

namespace kelvora {

VerifyOtpResponse VerifyOtpResponse::fromJson(const Json &json) {
    VerifyOtpResponse response;
    const Json *success = JsonRead::member(json, "success");
    response.success = success && success->is_boolean() && success->get<bool>();
    response.token = JsonRead::text(json, "token");
    if (!JsonRead::isMissing(json, "user"))
        response.user = UserInfoModel::fromJson(*JsonRead::member(json, "user"));
    response.message = JsonRead::textForm(json, "message");
    return response;
}

} // namespace kelvora
