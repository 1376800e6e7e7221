#include "models/user/user_info_model.h"

namespace kelvora {

UserInfoModel UserInfoModel::fromJson(const Json &json) {
    UserInfoModel user;
    user.token = JsonRead::text(json, "token");
    user.firstName = JsonRead::text(json, "firstName");
    user.lastName = JsonRead::text(json, "lastName");
    user.phoneNumber = JsonRead::text(json, "phoneNumber");
    user.email = JsonRead::text(json, "email");
    user.isDarkMode = JsonRead::boolean(json, "isDarkMode");
    return user;
}

Json UserInfoModel::toJson() const {
    Json json = Json::object();
    json["token"] = token.toStdString();
    json["firstName"] = firstName.toStdString();
    json["lastName"] = lastName.toStdString();
    json["phoneNumber"] = phoneNumber.toStdString();
    json["email"] = email.toStdString();
    json["isDarkMode"] = isDarkMode;
    return json;
}

} // namespace kelvora
