#pragma once

#include "kelvora_export.h"

#include "utils/json_read.h"

#include <QString>

namespace kelvora {

// The signed-in user's profile as the server keeps it. "id" and "role" are checked for their
// kinds but not kept: the client has no use for them.
struct KELVORA_CORE_EXPORT UserProfileModel {
    QString firstName;
    QString lastName;
    QString phoneNumber;
    QString email;

    // Throws FormatError when `json` is not an object or a member has the wrong kind.
    static UserProfileModel fromJson(const Json &json);
    bool operator==(const UserProfileModel &) const = default;
};

} // namespace kelvora
