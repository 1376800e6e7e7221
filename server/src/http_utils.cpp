#include "http_utils.h"

#include <ctime>
#include <regex>

namespace kelvora::server {

ApiError badRequest(const std::string &message) {
    return ApiError(400, message, "BAD_REQUEST");
}

ApiError notFound(const std::string &message) {
    return ApiError(404, message, "NOT_FOUND");
}

Json envelope(Json data, const std::optional<std::string> &message) {
    Json body;
    body["isSuccess"] = true;
    body["data"] = std::move(data);
    body["message"] = message ? Json(*message) : Json(nullptr);
    body["errorCode"] = nullptr;
    return body;
}

Json errorEnvelope(const std::string &message, const std::string &code) {
    Json body;
    body["isSuccess"] = false;
    body["data"] = nullptr;
    body["message"] = message;
    body["errorCode"] = code;
    return body;
}

void writeJson(httplib::Response &res, int status, const Json &body) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                    "application/json; charset=utf-8");
}

namespace {

// Whether a bracket outside strings opens a level deeper than `limit`. For text that is not
// JSON the answer does not matter: the parser refuses it anyway.
bool nestedDeeperThan(const std::string &text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

Json parseJsonBody(const httplib::Request &req) {
    if (req.body.size() > kJsonBodyMaxBytes)
        throw ApiError(413, kBodyTooLargeMessage, "HTTP_413");
    if (nestedDeeperThan(req.body, kJsonMaxDepth))
        throw badRequest("بدنه درخواست قالب JSON معتبری ندارد");
    Json body = Json::parse(req.body, nullptr, false);
    if (body.is_discarded()) {
        throw badRequest("بدنه درخواست قالب JSON معتبری ندارد");
    }
    return body;
}

Json parseJsonObject(const httplib::Request &req) {
    Json body = parseJsonBody(req);
    if (!body.is_object()) {
        throw badRequest("بدنه درخواست باید یک شیء JSON باشد");
    }
    return body;
}

int64_t pathId(const httplib::Request &req, size_t index) {
    try {
        const std::string text = req.matches[static_cast<int>(index)].str();
        size_t used = 0;
        int64_t id = std::stoll(text, &used);
        if (used == text.size() && id > 0)
            return id;
    } catch (const std::exception &) {
    }
    throw notFound();
}

int64_t queryInt(const httplib::Request &req, const std::string &name, int64_t fallback,
                 int64_t min, int64_t max) {
    if (!req.has_param(name))
        return fallback;
    const std::string text = req.get_param_value(name);
    try {
        size_t used = 0;
        int64_t value = std::stoll(text, &used);
        if (used == text.size() && value >= min && value <= max)
            return value;
    } catch (const std::exception &) {
    }
    throw badRequest("مقدار «" + name + "» معتبر نیست");
}

std::optional<std::string> optionalText(const Json &object, const char *key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string()) {
        throw badRequest(std::string("مقدار «") + key + "» باید متن باشد");
    }
    return it->get<std::string>();
}

void appendJsonString(std::string &out, const std::string &text) {
    static const char *hex = "0123456789abcdef";
    out.push_back('"');
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out.push_back(hex[(c >> 4) & 0xF]);
                out.push_back(hex[c & 0xF]);
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
}

void appendJsonText(std::string &out, const std::optional<std::string> &text) {
    if (text) {
        appendJsonString(out, *text);
    } else {
        out += "null";
    }
}

std::string isoTime(int64_t epochSeconds) {
    std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return buffer;
}

bool looksLikeIsoDate(const std::string &text) {
    static const std::regex pattern(
        R"(\d{4}-\d{2}-\d{2}([T ]\d{2}:\d{2}(:\d{2}(\.\d{1,9})?)?(Z|[+-]\d{2}:?\d{2})?)?)");
    return std::regex_match(text, pattern);
}

} // namespace kelvora::server
