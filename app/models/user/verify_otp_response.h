#pragma once

#include "kelvora_export.h"

#include "models/user/user_info_model.h"
#include "utils/json_read.h"

#include <QString>
#include <optional>

namespace kelvora {

// The payload of the code-check answer.
struct KELVORA_CORE_EXPORT VerifyOtpResponse {
    // True only for the JSON literal true.
    bool success = false;
    QString token;
    UserInfoModel user;
    // Any value, held in its text form.
    std::optional<QString> message;

    // Throws FormatError when `json` is not an object or a member has the wrong kind.
    static VerifyOtpResponse fromJson(const Json &json);
};

} // namespace kelvora
