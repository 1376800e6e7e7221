#pragma once

#include "database.h"
#include "http_utils.h"
#include "server_options.h"
#include "token_signer.h"

#include <httplib.h>

#include <functional>
#include <memory>
#include <string>

namespace kelvora::server {

class LlmClient;

// What every handler shares: the configuration, the database, the token signer and the clock.
struct ApiContext {
    ServerConfig config;
    std::unique_ptr<Database> db;
    std::unique_ptr<TokenSigner> signer;
    std::unique_ptr<LlmClient> llm;
    std::filesystem::path filesDir;

    int64_t now() const;
    std::string nowIso() const { return isoTime(now()); }
    // Adds a notification for the user (inside the caller's transaction).
    void notify(Connection &conn, int64_t userId, const std::string &title,
                const std::string &message) const;
};

struct RequestContext {
    const httplib::Request &req;
    httplib::Response &res;
    ApiContext &api;
    int64_t userId = 0;
    // Set by handlers that wrote the response themselves (downloads).
    bool rawResponse = false;
};

using ApiHandler = std::function<Json(RequestContext &)>;

enum class Auth { Required, None };

// Registers handlers under the API prefix "/api": checks the bearer token, turns ApiError into
// the refusal envelope and wraps each result in the success envelope.
class ApiRouter {
public:
    ApiRouter(httplib::Server &server, ApiContext &api) : _server(server), _api(api) {}

    void get(const std::string &pattern, ApiHandler handler, Auth auth = Auth::Required);
    void post(const std::string &pattern, ApiHandler handler, Auth auth = Auth::Required);
    void put(const std::string &pattern, ApiHandler handler, Auth auth = Auth::Required);
    void del(const std::string &pattern, ApiHandler handler, Auth auth = Auth::Required);

private:
    httplib::Server::Handler _wrap(ApiHandler handler, Auth auth);

    httplib::Server &_server;
    ApiContext &_api;
};

inline const char *kApiPrefix = "/api";
// The one route whose body is a file (a multipart form up to the quota).
inline const char *kUploadRoute = "/file/upload-with-text";
inline const char *kUnauthorizedMessage = "نشست شما معتبر نیست؛ لطفاً دوباره وارد شوید";

void registerAuthRoutes(ApiRouter &router);
void registerCaseRoutes(ApiRouter &router);
void registerLegalRoutes(ApiRouter &router);
void registerFileRoutes(ApiRouter &router);
void registerLawRoutes(ApiRouter &router);
void registerMiscRoutes(ApiRouter &router);

} // namespace kelvora::server
