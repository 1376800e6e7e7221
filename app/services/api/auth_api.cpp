#include "services/api/auth_api.h"

#include "services/auth_session_service.h"
#include "utils/api_errors.h"
#include "utils/diagnostics.h"

namespace kelvora {

namespace {

// The envelope of a 2xx answer; an empty body reads as an empty envelope, while a body that
// is not a JSON object is a failure.
Json envelopeOf(const RawResponse &response) {
    if (response.bytes.trimmed().isEmpty())
        return Json::object();
    Json json = JsonRead::parse(response.bytes);
    if (!json.is_object())
        throw FormatError(QStringLiteral("answer is not a JSON object"));
    return json;
}

const Json &requireObject(const Json &data) {
    if (!data.is_object())
        throw FormatError(QStringLiteral("\"data\" is not a JSON object"));
    return data;
}

bool isSuccessStatus(int status) {
    return status >= 200 && status <= 299;
}

} // namespace

QCoro::Task<ApiResult<SendOtpResponse>> AuthApi::sendOtp(QString phoneNumber, QString deviceId) {
    using Result = ApiResult<SendOtpResponse>;
    try {
        Json body = Json::object();
        body["phoneNumber"] = phoneNumber.toStdString();
        body["deviceId"] = deviceId.toStdString();
        // Named arguments: g++ 12 destroys braced temporaries of a co_await expression twice.
        PostOptions options;
        options.body = JsonRead::dump(body);
        options.includeAuth = false;
        const RawResponse response =
            co_await postResponse(QStringLiteral("/auth/send-otp"), std::move(options));
        if (!isSuccessStatus(response.status))
            co_return Result::error(getServerErrorMessage(response, connectionErrorMessage()));
        co_return Result::fromJson(envelopeOf(response), [](const Json &data) {
            return SendOtpResponse::fromJson(requireObject(data));
        });
    } catch (const std::exception &error) {
        qCDebug(lcApp).noquote() << "Send OTP failed: " + errorText(error);
    }
    co_return Result::error(connectionErrorMessage());
}

QCoro::Task<ApiResult<VerifyOtpResponse>> AuthApi::verifyOtp(VerifyOtpRequest request) {
    using Result = ApiResult<VerifyOtpResponse>;
    try {
        PostOptions options;
        options.body = JsonRead::dump(request.toJson());
        options.includeAuth = false;
        const RawResponse response =
            co_await postResponse(QStringLiteral("/auth/verify-otp"), std::move(options));
        if (!isSuccessStatus(response.status))
            co_return Result::error(getServerErrorMessage(response, connectionErrorMessage()));
        Result result = Result::fromJson(envelopeOf(response), [](const Json &data) {
            return VerifyOtpResponse::fromJson(requireObject(data));
        });
        if (!result.isSuccess)
            co_return result;
        const VerifyOtpResponse &answer = *result.data;
        if (!answer.success)
            co_return Result::error(answer.message.value_or(invalidCodeMessage()));

        UserInfoModel user;
        user.token = answer.token;
        user.firstName = answer.user.firstName;
        user.lastName = answer.user.lastName;
        user.phoneNumber = answer.user.phoneNumber;
        user.email = answer.user.email;
        user.isDarkMode = co_await _userStorage.getDarkMode();
        co_await _userStorage.saveUser(user);
        AuthSessionService::instance().reset();
        co_return result;
    } catch (const std::exception &error) {
        qCDebug(lcApp).noquote() << "Verify OTP failed: " + errorText(error);
    }
    co_return Result::error(connectionErrorMessage());
}

} // namespace kelvora
