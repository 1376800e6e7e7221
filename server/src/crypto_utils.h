#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Thin wrappers over OpenSSL: secure random values, HMAC-SHA256 and the encodings around them.
namespace kelvora::server::crypto {

std::string randomBytes(size_t count);
std::string randomHex(size_t byteCount);
// A decimal code of the given length, every digit uniform (rejection sampling, no modulo bias).
std::string randomDigits(size_t length);
std::string hmacSha256(const std::string &key, const std::string &data);
std::string toHex(const std::string &bytes);
std::string base64UrlEncode(const std::string &bytes);
std::optional<std::string> base64UrlDecode(const std::string &text);
bool constantTimeEquals(const std::string &a, const std::string &b);
// A 64-bit mix of a seed and a counter (splitmix64); used where results must repeat for a seed.
uint64_t mix64(uint64_t seed, uint64_t counter);

} // namespace kelvora::server::crypto
