#include "llm_client.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <iostream>

namespace kelvora::server {

LlmClient::LlmClient(std::string url, std::string model, std::string key, int timeoutSeconds)
    : _model(model.empty() ? "default" : std::move(model)), _key(std::move(key)),
      _timeoutSeconds(timeoutSeconds) {
    const size_t scheme = url.find("://");
    const size_t pathStart = scheme == std::string::npos ? 0 : url.find('/', scheme + 3);
    if (scheme == std::string::npos)
        return;
    _origin = pathStart == std::string::npos ? url : url.substr(0, pathStart);
    _path = pathStart == std::string::npos ? "/v1/chat/completions" : url.substr(pathStart);
}

std::optional<std::string> LlmClient::complete(const std::string &system,
                                               const std::string &user) const {
    if (_origin.empty())
        return std::nullopt;
    try {
        httplib::Client client(_origin);
        if (!client.is_valid())
            return std::nullopt;
        client.set_connection_timeout(10);
        client.set_read_timeout(_timeoutSeconds);
        client.set_write_timeout(_timeoutSeconds);
        httplib::Headers headers;
        if (!_key.empty())
            headers.emplace("Authorization", "Bearer " + _key);
        nlohmann::ordered_json body = {
            {"model", _model},
            {"temperature", 0.2},
            {"messages",
             {{{"role", "system"}, {"content", system}}, {{"role", "user"}, {"content", user}}}}};
        auto res = client.Post(_path, headers, body.dump(), "application/json");
        if (!res) {
            std::cerr << "llm: request failed: " << httplib::to_string(res.error()) << std::endl;
            return std::nullopt;
        }
        if (res->status != 200) {
            std::cerr << "llm: status " << res->status << std::endl;
            return std::nullopt;
        }
        auto reply = nlohmann::json::parse(res->body, nullptr, false);
        if (!reply.is_object())
            return std::nullopt;
        const auto &choices = reply["choices"];
        if (!choices.is_array() || choices.empty() || !choices[0].is_object())
            return std::nullopt;
        const auto &message = choices[0]["message"];
        if (!message.is_object() || !message["content"].is_string())
            return std::nullopt;
        std::string content = message["content"].get<std::string>();
        if (content.find_first_not_of(" \t\r\n") == std::string::npos)
            return std::nullopt;
        return content;
    } catch (const std::exception &error) {
        std::cerr << "llm: " << error.what() << std::endl;
        return std::nullopt;
    }
}

} // namespace kelvora::server
