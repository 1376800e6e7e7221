#include "test_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

namespace kelvora::test {

std::string Reply::message() const {
    if (!body.is_object() || !body.contains("message") || !body["message"].is_string())
        return "";
    return body["message"].get<std::string>();
}

Reply toReply(const httplib::Result &result) {
    Reply reply;
    if (!result) {
        reply.status = -1;
        return reply;
    }
    reply.status = result->status;
    reply.raw = result->body;
    reply.body = Json::parse(result->body, nullptr, false);
    return reply;
}

TestServer::TestServer(const std::function<void(server::ServerConfig &)> &tweak) {
    std::random_device random;
    _dir = std::filesystem::temp_directory_path() /
           ("kelvora-server-test-" + std::to_string(random()) + std::to_string(random()));
    server::ServerConfig config;
    config.dataDir = _dir;
    config.seed = true;
    config.threads = 8;
    config.otpSink = [this](const std::string &phone, const std::string &code) {
        std::lock_guard lock(_mutex);
        _codes[phone] = code;
    };
    config.clock = [this] {
        return now();
    };
    if (tweak)
        tweak(config);
    _server = std::make_unique<server::DevServer>(std::move(config));
    _server->start();
}

TestServer::~TestServer() {
    _server.reset();
    std::error_code ignored;
    std::filesystem::remove_all(_dir, ignored);
}

int64_t TestServer::now() const {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
               .count() +
           _offset.load();
}

std::unique_ptr<httplib::Client> TestServer::client() const {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", _server->port());
    client->set_read_timeout(20);
    return client;
}

namespace {

httplib::Headers headersFor(const std::string &token) {
    httplib::Headers headers{{"Accept", "application/json"}};
    if (!token.empty())
        headers.emplace("Authorization", "Bearer " + token);
    return headers;
}

} // namespace

Reply TestServer::get(const std::string &path, const std::string &token) {
    return toReply(client()->Get(path, headersFor(token)));
}

Reply TestServer::post(const std::string &path, const Json &body, const std::string &token) {
    return postRaw(path, body.dump(), token);
}

Reply TestServer::postRaw(const std::string &path, const std::string &body,
                          const std::string &token) {
    return toReply(client()->Post(path, headersFor(token), body, "application/json"));
}

Reply TestServer::put(const std::string &path, const Json &body, const std::string &token) {
    return toReply(client()->Put(path, headersFor(token), body.dump(), "application/json"));
}

Reply TestServer::del(const std::string &path, const std::string &token) {
    return toReply(client()->Delete(path, headersFor(token)));
}

std::string TestServer::lastCode(const std::string &phone) {
    std::lock_guard lock(_mutex);
    return _codes[phone];
}

std::string TestServer::signIn(const std::string &phone) {
    Reply sent = post("/api/auth/send-otp", {{"phoneNumber", phone}, {"deviceId", "test"}});
    EXPECT_EQ(sent.status, 200) << sent.raw;
    Reply verified = post("/api/auth/verify-otp", {{"phoneNumber", phone},
                                                   {"otpCode", lastCode(phone)},
                                                   {"deviceId", "test"},
                                                   {"clientPlatform", "windows"}});
    EXPECT_EQ(verified.status, 200) << verified.raw;
    return verified.data().at("token").get<std::string>();
}

int64_t TestServer::createCase(const std::string &token, const std::string &title) {
    Reply created = post("/api/case/create-v2", {{"title", title}}, token);
    EXPECT_EQ(created.status, 200) << created.raw;
    return created.data().at("id").get<int64_t>();
}

} // namespace kelvora::test
