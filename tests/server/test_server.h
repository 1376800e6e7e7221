#pragma once

#include "dev_server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace kelvora::test {

using Json = nlohmann::ordered_json;

struct Reply {
    int status = 0;
    std::string raw;
    Json body; // discarded when the body is not JSON
    const Json &data() const { return body.at("data"); }
    std::string message() const;
};

// A server in this process on a free loopback port with its own temporary data folder, the
// sample data, a clock the test can move and the one-time codes captured instead of printed.
class TestServer {
public:
    explicit TestServer(const std::function<void(server::ServerConfig &)> &tweak = {});
    ~TestServer();

    Reply get(const std::string &path, const std::string &token = "");
    Reply post(const std::string &path, const Json &body, const std::string &token = "");
    Reply postRaw(const std::string &path, const std::string &body, const std::string &token);
    Reply put(const std::string &path, const Json &body, const std::string &token);
    Reply del(const std::string &path, const std::string &token);

    // Signs the number in through send-otp / verify-otp and returns the bearer token.
    std::string signIn(const std::string &phone);
    std::string lastCode(const std::string &phone);
    // Creates a case and returns its id.
    int64_t createCase(const std::string &token, const std::string &title);

    void advanceClock(int64_t seconds) { _offset += seconds; }
    int64_t now() const;
    const std::filesystem::path &dataDir() const { return _dir; }
    server::DevServer &server() { return *_server; }
    std::unique_ptr<httplib::Client> client() const;
    std::string secret() { return _server->context().config.secret; }

private:
    std::filesystem::path _dir;
    std::unique_ptr<server::DevServer> _server;
    std::mutex _mutex;
    std::map<std::string, std::string> _codes;
    std::atomic<int64_t> _offset{0};
};

Reply toReply(const httplib::Result &result);

} // namespace kelvora::test
