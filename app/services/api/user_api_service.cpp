/*
 * Fetches the profile and sends changed names, each with one request whose answer readApiData
 * unpacks or turns into an error. On the fetch, 401 and 403 are taken out before that step and
 * become an empty optional, so callers can tell a refused sign-in from a failed request.
 */
#include "services/api/user_api_service.h"

#include "utils/api_errors.h"

namespace kelvora {

QCoro::Task<std::optional<UserProfileModel>>
UserApiService::getUserProfile(std::optional<QString> accessToken) {
    // Named arguments: g++ 12 destroys braced temporaries of a co_await expression twice.
    GetOptions options;
    options.accessToken = accessToken;
    const RawResponse response =
        co_await getResponse(QStringLiteral("/user/profile"), std::move(options));
    if (response.status == 401 || response.status == 403)
        co_return std::nullopt;
    co_return readApiData(
        response,
        [](const Json &data) {
            // Missing or misshapen data raises an error, since an empty result is reserved for 401
            // and 403.
            if (!data.is_object())
                throw FormatError(QStringLiteral("\"data\" is not a JSON object"));
            return std::optional<UserProfileModel>(UserProfileModel::fromJson(data));
        },
        QStringLiteral("خطا در دریافت پروفایل"));
}

QCoro::Task<bool> UserApiService::updateUserProfile(QString firstName, QString lastName) {
    Json body = Json::object();
    body["firstName"] = firstName.toStdString();
    body["lastName"] = lastName.toStdString();
    const RawResponse response =
        co_await putResponse(QStringLiteral("/user/profile"), JsonRead::dump(body));
    // The type is checked first because get<bool>() throws on other kinds; a 1 or "true" therefore
    // yields false.
    co_return readApiData(
        response, [](const Json &data) { return data.is_boolean() && data.get<bool>(); },
        QStringLiteral("خطا در به‌روزرسانی پروفایل"));
}

} // namespace kelvora
