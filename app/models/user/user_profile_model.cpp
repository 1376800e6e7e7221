#include "models/user/user_profile_model.h"

namespace kelvora {

UserProfileModel UserProfileModel::fromJson(const Json &json) {
    JsonRead::integer(json, "id", 0);
    UserProfileModel profile;
    profile.firstName = JsonRead::text(json, "firstName");
    profile.lastName = JsonRead::text(json, "lastName");
    profile.phoneNumber = JsonRead::text(json, "phoneNumber");
    profile.email = JsonRead::text(json, "email");
    JsonRead::text(json, "role");
    return profile;
}

} // namespace kelvora
