#pragma once

#include "kelvora_export.h"

#include "utils/json_read.h"

#include <QString>
#include <optional>

namespace kelvora {

// The code check sent to the server.
struct KELVORA_CORE_EXPORT VerifyOtpRequest {
    QString phoneNumber;
    QString otpCode;
    QString deviceId;
    // Sent only when set.
    std::optional<QString> clientPlatform;

    // The platform name this desktop client reports.
    static inline const QString desktopPlatform = QStringLiteral("windows");

    Json toJson() const;
};

} // namespace kelvora
