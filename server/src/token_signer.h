#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kelvora::server {

// Bearer tokens: compact JWTs signed with HMAC-SHA256, carrying the user id ("sub"), the time of
// issue ("iat") and the expiry ("exp"). Anything else (another algorithm, a bad signature, a
// missing or passed expiry) is refused.
class TokenSigner {
public:
    explicit TokenSigner(std::string secret) : _secret(std::move(secret)) {}

    // One more text claim put into every token issued from now on (a marker that a test can
    // look for in what the client writes); an empty name adds nothing.
    void setExtraClaim(std::string name, std::string value) {
        _extraName = std::move(name);
        _extraValue = std::move(value);
    }

    std::string issue(int64_t userId, int64_t issuedAt, int64_t expiresAt) const;
    // The user id of a valid token at time `now`, or nothing.
    std::optional<int64_t> verify(const std::string &token, int64_t now) const;

private:
    std::string _secret;
    std::string _extraName;
    std::string _extraValue;
};

} // namespace kelvora::server
