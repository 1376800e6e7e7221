#pragma once

#include <optional>
#include <string>

namespace kelvora::server {

// Client of an OpenAI-compatible chat-completions endpoint. Any failure (network, status, shape
// of the reply) yields nothing, and the caller falls back to its own composer.
class LlmClient {
public:
    LlmClient(std::string url, std::string model, std::string key, int timeoutSeconds);

    std::optional<std::string> complete(const std::string &system, const std::string &user) const;
    const std::string &model() const { return _model; }

private:
    std::string _origin; // scheme://host:port
    std::string _path;
    std::string _model;
    std::string _key;
    int _timeoutSeconds;
};

} // namespace kelvora::server
