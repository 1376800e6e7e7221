#pragma once

#include "kelvora_export.h"

#include "utils/json_read.h"

#include <QString>
#include <optional>
#include <utility>

namespace kelvora {

// The envelope record of the sign-in calls: success with its payload, or an error message.
template <typename T> struct ApiResult {
    bool isSuccess = false;
    std::optional<T> data;
    std::optional<QString> message;

    static ApiResult success(T payload) { return ApiResult{true, std::move(payload), {}}; }
    static ApiResult error(QString text) { return ApiResult{false, std::nullopt, std::move(text)}; }

    // "isSuccess" true: success with `parser` applied to "data" (a null Json when absent).
    // Otherwise an error with "message" ("خطایی رخ داده است" when absent). Throws FormatError
    // when "errorCode" is neither text nor null, or "message" is not text.
    template <typename Parser> static ApiResult fromJson(const Json &json, Parser &&parser) {
        const Json *flag = JsonRead::member(json, "isSuccess");
        if (flag && flag->is_boolean() && flag->get<bool>()) {
            const Json *payload = JsonRead::member(json, "data");
            return success(std::forward<Parser>(parser)(payload ? *payload : Json()));
        }
        // Only its kind matters; the code itself is not kept.
        (void)JsonRead::text(json, "errorCode");
        return error(JsonRead::text(json, "message", defaultMessage()));
    }

    static QString defaultMessage() { return QStringLiteral("خطایی رخ داده است"); }
};

} // namespace kelvora
