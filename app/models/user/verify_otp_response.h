#pragma once

#include "models/user/user_info_model.h"
#include "utils/json_read.h"

#include <QString>
#include <optional>

// The payload of the code-check answer.
struct VerifyOtpResponse {
    // True only for the JSON literal true.
    bool success = false;
    QString token;
    UserInfoModel user;
    // Any value, held in its text form.
    std::optional<QString> message;

    // Throws FormatError when `json` is not an object or a member has the wrong kind.
    static VerifyOtpResponse fromJson(const Json &json);
};
