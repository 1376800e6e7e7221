#pragma once

#include "utils/json_read.h"

#include <QString>
#include <optional>

// The code check sent to the server.
struct VerifyOtpRequest {
    QString phoneNumber;
    QString otpCode;
    QString deviceId;
    // Sent only when set.
    std::optional<QString> clientPlatform;

    // The platform name this desktop client reports.
    static inline const QString desktopPlatform = QStringLiteral("windows");

    Json toJson() const;
};
