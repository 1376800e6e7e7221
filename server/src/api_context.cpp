#include "api_context.h"

#include "llm_client.h"

#include <chrono>
#include <iostream>

namespace kelvora::server {

int64_t ApiContext::now() const {
    if (config.clock)
        return config.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void ApiContext::notify(Connection &conn, int64_t userId, const std::string &title,
                        const std::string &message) const {
    conn.prepare("INSERT INTO notifications(user_id, title, message, created_at) "
                 "VALUES(?, ?, ?, ?)")
        .bind(1, userId)
        .bind(2, title)
        .bind(3, message)
        .bind(4, nowIso())
        .run();
}

namespace {

std::optional<int64_t> authenticate(const httplib::Request &req, ApiContext &api) {
    const std::string header = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    auto userId = api.signer->verify(header.substr(prefix.size()), api.now());
    if (!userId)
        return std::nullopt;
    // A token of a user that no longer exists (another data folder) is not valid either.
    auto conn = api.db->acquire();
    auto stmt = conn->prepare("SELECT 1 FROM users WHERE id = ?");
    stmt.bind(1, *userId);
    if (!stmt.step())
        return std::nullopt;
    return userId;
}

} // namespace

httplib::Server::Handler ApiRouter::_wrap(ApiHandler handler, Auth auth) {
    ApiContext *api = &_api;
    return [api, handler = std::move(handler), auth](const httplib::Request &req,
                                                     httplib::Response &res) {
        RequestContext ctx{req, res, *api};
        try {
            if (auth == Auth::Required) {
                auto userId = authenticate(req, *api);
                if (!userId) {
                    writeJson(res, 401, errorEnvelope(kUnauthorizedMessage, "UNAUTHORIZED"));
                    return;
                }
                ctx.userId = *userId;
            }
            Json data = handler(ctx);
            if (!ctx.rawResponse) {
                writeJson(res, 200, envelope(std::move(data)));
            }
        } catch (const ApiError &error) {
            writeJson(res, error.status, errorEnvelope(error.message, error.code));
        } catch (const std::exception &error) {
            std::cerr << "error: " << req.method << " " << req.path << ": " << error.what()
                      << std::endl;
            writeJson(res, 500, errorEnvelope("خطای داخلی سرور", "INTERNAL_ERROR"));
        }
    };
}

void ApiRouter::get(const std::string &pattern, ApiHandler handler, Auth auth) {
    _server.Get(kApiPrefix + pattern, _wrap(std::move(handler), auth));
}

void ApiRouter::post(const std::string &pattern, ApiHandler handler, Auth auth) {
    _server.Post(kApiPrefix + pattern, _wrap(std::move(handler), auth));
}

void ApiRouter::put(const std::string &pattern, ApiHandler handler, Auth auth) {
    _server.Put(kApiPrefix + pattern, _wrap(std::move(handler), auth));
}

void ApiRouter::del(const std::string &pattern, ApiHandler handler, Auth auth) {
    _server.Delete(kApiPrefix + pattern, _wrap(std::move(handler), auth));
}

} // namespace kelvora::server
