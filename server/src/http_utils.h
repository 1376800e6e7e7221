#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace kelvora::server {

using Json = nlohmann::ordered_json;

// A refusal raised by a handler: answered as the envelope with "isSuccess" false, the Persian
// message and an error code.
struct ApiError : std::runtime_error {
    ApiError(int status, std::string message, std::string code)
        : std::runtime_error(message), status(status), message(std::move(message)),
          code(std::move(code)) {}
    int status;
    std::string message;
    std::string code;
};

ApiError badRequest(const std::string &message);
ApiError notFound(const std::string &message = "مورد درخواستی پیدا نشد");

Json envelope(Json data, const std::optional<std::string> &message = std::nullopt);
Json errorEnvelope(const std::string &message, const std::string &code);
void writeJson(httplib::Response &res, int status, const Json &body);

// The largest JSON body taken (only the upload route, which reads a form, takes more).
inline constexpr unsigned long long kJsonBodyMaxBytes = 1024 * 1024;
// The deepest nesting of lists and objects in a JSON body.
inline constexpr int kJsonMaxDepth = 256;
inline const char *kBodyTooLargeMessage = "حجم درخواست بیش از حد مجاز است";

// The request body as a JSON value; a body larger than kJsonBodyMaxBytes is a 413, one nested
// deeper than kJsonMaxDepth or unparsable a 400.
Json parseJsonBody(const httplib::Request &req);
// The body as a JSON object; anything else is a 400.
Json parseJsonObject(const httplib::Request &req);

// A path id captured by the route pattern; out-of-range numbers are a 404.
int64_t pathId(const httplib::Request &req, size_t index = 1);

// An integer query parameter within [min, max], `fallback` when absent; other values are a 400.
int64_t queryInt(const httplib::Request &req, const std::string &name, int64_t fallback,
                 int64_t min, int64_t max);

// Optional text member of a JSON object; a member of another kind is a 400.
std::optional<std::string> optionalText(const Json &object, const char *key);

// Appends a JSON string literal (quoted, escaped); for answers written without a value tree.
void appendJsonString(std::string &out, const std::string &text);
void appendJsonText(std::string &out, const std::optional<std::string> &text); // null when absent

// ISO 8601 UTC text of a Unix time, such as 2025-03-01T08:30:00Z.
std::string isoTime(int64_t epochSeconds);

// Whether a date or date-time text is ISO 8601 enough to store (YYYY-MM-DD with optional time).
bool looksLikeIsoDate(const std::string &text);

} // namespace kelvora::server
