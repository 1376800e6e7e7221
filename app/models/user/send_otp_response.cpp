#include "models/user/send_otp_response.h"

SendOtpResponse SendOtpResponse::fromJson(const Json &json) {
    JsonRead::boolean(json, "isNewUser", false);
    JsonRead::integer(json, "expiresInSeconds", 600);
    return SendOtpResponse{};
}
