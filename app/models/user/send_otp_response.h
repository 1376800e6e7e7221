#pragma once

#include "kelvora_export.h"

#include "utils/json_read.h"

namespace kelvora {

// The payload of the send-code answer. Its members ("isNewUser", "expiresInSeconds") are only
// checked for their kinds; the sign-in flow needs neither.
struct KELVORA_CORE_EXPORT SendOtpResponse {
    // Throws FormatError when `json` is not an object or a member has the wrong kind.
    static SendOtpResponse fromJson(const Json &json);
};

} // namespace kelvora
