#include "models/user/send_otp_response.h"

namespace kelvora {

SendOtpResponse SendOtpResponse::fromJson(const Json &json) {
    JsonRead::boolean(json, "isNewUser", false);
    JsonRead::integer(json, "expiresInSeconds", 600);
    return SendOtpResponse{};
}

} // namespace kelvora
