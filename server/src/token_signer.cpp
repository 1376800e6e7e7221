#include "token_signer.h"

#include "crypto_utils.h"

#include <nlohmann/json.hpp>

namespace kelvora::server {

std::string TokenSigner::issue(int64_t userId, int64_t issuedAt, int64_t expiresAt) const {
    const std::string header = crypto::base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
    nlohmann::ordered_json claims = {{"sub", std::to_string(userId)},
                                     {"iat", issuedAt},
                                     {"exp", expiresAt},
                                     {"jti", crypto::randomHex(8)}};
    // The standard claims keep their meaning: the extra one cannot replace them.
    if (!_extraName.empty() && !claims.contains(_extraName))
        claims[_extraName] = _extraValue;
    const std::string payload = crypto::base64UrlEncode(claims.dump());
    const std::string signingInput = header + "." + payload;
    return signingInput + "." + crypto::base64UrlEncode(crypto::hmacSha256(_secret, signingInput));
}

std::optional<int64_t> TokenSigner::verify(const std::string &token, int64_t now) const {
    const size_t first = token.find('.');
    const size_t second = first == std::string::npos ? first : token.find('.', first + 1);
    if (second == std::string::npos || token.find('.', second + 1) != std::string::npos) {
        return std::nullopt;
    }
    const std::string signingInput = token.substr(0, second);
    auto signature = crypto::base64UrlDecode(token.substr(second + 1));
    if (!signature ||
        !crypto::constantTimeEquals(*signature, crypto::hmacSha256(_secret, signingInput))) {
        return std::nullopt;
    }
    auto headerText = crypto::base64UrlDecode(token.substr(0, first));
    auto payloadText = crypto::base64UrlDecode(token.substr(first + 1, second - first - 1));
    if (!headerText || !payloadText) {
        return std::nullopt;
    }
    auto header = nlohmann::json::parse(*headerText, nullptr, false);
    auto claims = nlohmann::json::parse(*payloadText, nullptr, false);
    if (!header.is_object() || header.value("alg", "") != "HS256" || !claims.is_object()) {
        return std::nullopt;
    }
    auto exp = claims.find("exp");
    auto sub = claims.find("sub");
    if (exp == claims.end() || !exp->is_number_integer() || exp->get<int64_t>() <= now ||
        sub == claims.end() || !sub->is_string()) {
        return std::nullopt;
    }
    try {
        size_t used = 0;
        const std::string subject = sub->get<std::string>();
        int64_t id = std::stoll(subject, &used);
        if (used != subject.size() || id <= 0) {
            return std::nullopt;
        }
        return id;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace kelvora::server
