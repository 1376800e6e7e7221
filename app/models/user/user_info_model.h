#pragma once

#include "kelvora_export.h"

#include "utils/json_read.h"

#include <QString>

namespace kelvora {

// The signed-in user as kept in the preference store (keys in this order).
struct KELVORA_CORE_EXPORT UserInfoModel {
    QString token;
    QString firstName;
    QString lastName;
    QString phoneNumber;
    QString email;
    bool isDarkMode = false;

    QString fullName() const { return firstName + u' ' + lastName; }

    // Throws FormatError when a present value has the wrong kind.
    static UserInfoModel fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const UserInfoModel &) const = default;
};

} // namespace kelvora
