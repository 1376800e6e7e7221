#include "dev_server.h"

#include "crypto_utils.h"
#include "llm_client.h"
#include "sample_data.h"
#include "schema.h"

#include <cstdlib>
#include <iostream>
#include <regex>

namespace kelvora::server {

namespace {

std::string resolveSecret(Connection &conn, const std::string &configured) {
    if (!configured.empty())
        return configured;
    auto stmt = conn.prepare("SELECT value FROM settings WHERE key = 'token_secret'");
    if (stmt.step())
        return stmt.getText(0);
    stmt.reset();
    const std::string secret = crypto::randomHex(32);
    conn.prepare("INSERT INTO settings(key, value) VALUES('token_secret', ?)")
        .bind(1, secret)
        .run();
    return secret;
}

std::string bracketed(const std::string &host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

} // namespace

DevServer::DevServer(ServerConfig config) {
    _context.config = std::move(config);
    auto &cfg = _context.config;
    if (cfg.dataDir.empty())
        cfg.dataDir = "kelvora-data";
    std::filesystem::create_directories(cfg.dataDir);
    _context.filesDir = cfg.dataDir / "files";
    std::filesystem::create_directories(_context.filesDir);
    _context.db = std::make_unique<Database>(cfg.dataDir / "kelvora.sqlite3");
    {
        auto conn = _context.db->acquire();
        createSchema(*conn);
        if (cfg.seed)
            seedSampleData(*conn, _context.now());
        cfg.secret = resolveSecret(*conn, cfg.secret);
    }
    _context.signer = std::make_unique<TokenSigner>(cfg.secret);
    _context.signer->setExtraClaim(cfg.tokenExtraClaimName, cfg.tokenExtraClaimValue);
    if (!cfg.llmUrl.empty()) {
        _context.llm = std::make_unique<LlmClient>(cfg.llmUrl, cfg.llmModel, cfg.llmKey,
                                                   cfg.llmTimeoutSeconds);
    }
    if (!cfg.otpSink) {
        cfg.otpSink = [](const std::string &phone, const std::string &code) {
            std::cout << "otp " << phone << " " << code << std::endl; // endl flushes
        };
    }
    _faults = std::make_unique<FaultInjector>(cfg.faultRate, cfg.faultSeed);

    const size_t threads = cfg.threads > 0
                               ? static_cast<size_t>(cfg.threads)
                               : std::max<size_t>(32, 4 * std::thread::hardware_concurrency());
    // Each kept-alive connection holds a worker, so the pool is larger than the processor count.
    _http.new_task_queue = [threads] {
        return new httplib::ThreadPool(threads);
    };
    // Small answers go out at once instead of waiting for the peer's delayed acknowledgement.
    _http.set_tcp_nodelay(true);
    _http.set_keep_alive_max_count(10000);
    _http.set_keep_alive_timeout(10);
    // Only the upload takes a body of the file quota; every other body is bounded in the
    // pre-routing handler.
    _http.set_payload_max_length(static_cast<size_t>(cfg.quotaBytes) + 2 * 1024 * 1024);
    _http.setHeadDeadline(std::chrono::milliseconds(cfg.headDeadlineMs));
    _registerRoutes();
}

DevServer::~DevServer() {
    stop();
}

std::string DevServer::origin() const {
    return "http://" + bracketed(_context.config.host) + ":" + std::to_string(_port);
}

int DevServer::start() {
    const auto &cfg = _context.config;
    if (cfg.port == 0) {
        _port = _http.bind_to_any_port(cfg.host);
    } else {
        _port = _http.bind_to_port(cfg.host, cfg.port) ? cfg.port : -1;
    }
    if (_port <= 0) {
        throw std::runtime_error("cannot listen on " + cfg.host + ":" + std::to_string(cfg.port));
    }
    _thread = std::thread([this] { _http.listen_after_bind(); });
    // stop() only takes effect once the accept loop runs.
    for (int i = 0; i < 5000 && !_http.is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return _port;
}

void DevServer::requestStop() {
    _http.stop();
}

void DevServer::stop() {
    if (_thread.joinable()) {
        _http.stop();
        _thread.join();
    }
}

void DevServer::wait() {
    if (_thread.joinable())
        _thread.join();
}

httplib::Server::HandlerResponse DevServer::_injectFault(const httplib::Request &req,
                                                         httplib::Response &res) {
    using HR = httplib::Server::HandlerResponse;
    if (!_faults->enabled() || req.path.rfind(std::string(kApiPrefix) + "/", 0) != 0) {
        return HR::Unhandled;
    }
    uint64_t number = 0;
    auto fault = _faults->next(&number);
    if (!fault)
        return HR::Unhandled;
    std::cerr << "fault " << number << " " << faultName(*fault) << " " << req.method << " "
              << req.path << std::endl;
    switch (*fault) {
    case FaultKind::Delay:
        std::this_thread::sleep_for(std::chrono::milliseconds(_context.config.faultDelayMs));
        return HR::Unhandled; // then answered as usual
    case FaultKind::ServerError:
        writeJson(res, 500, errorEnvelope("خطای داخلی سرور (خطای عمدی)", "FAULT_SERVER_ERROR"));
        return HR::Handled;
    case FaultKind::NotJson:
        res.status = 200;
        res.set_content("<html><body>Bad Gateway</body></html>", "text/html");
        return HR::Handled;
    case FaultKind::Truncated: {
        // Announces the whole body and sends half of it, then drops the connection.
        auto body = std::make_shared<std::string>(
            envelope(Json::object(
                         {{"note",
                           "این پاسخ عمداً نیمه‌کاره قطع می‌شود"}}))
                .dump());
        res.status = 200;
        res.set_content_provider(body->size(), "application/json",
                                 [body](size_t offset, size_t, httplib::DataSink &sink) {
                                     if (offset == 0)
                                         sink.write(body->data(), body->size() / 2);
                                     return false;
                                 });
        return HR::Handled;
    }
    case FaultKind::Unauthorized:
        writeJson(res, 401, errorEnvelope(kUnauthorizedMessage, "FAULT_UNAUTHORIZED"));
        return HR::Handled;
    }
    return HR::Unhandled;
}

void DevServer::_registerRoutes() {
    _http.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        // Runs before the body is read: a body announced larger than a JSON body may be is
        // refused unread (a chunked one is measured once read, in parseJsonBody).
        if (req.path != std::string(kApiPrefix) + kUploadRoute &&
            req.has_header("Content-Length")) {
            const std::string length = req.get_header_value("Content-Length");
            char *end = nullptr;
            const unsigned long long announced = std::strtoull(length.c_str(), &end, 10);
            if (end == length.c_str() || *end != '\0' || announced > kJsonBodyMaxBytes) {
                res.set_header("Connection", "close");
                writeJson(res, 413, errorEnvelope(kBodyTooLargeMessage, "HTTP_413"));
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        return _injectFault(req, res);
    });

    _http.Get("/mobile_app_config.json",
              [this](const httplib::Request &req, httplib::Response &res) {
                  const auto &cfg = _context.config;
                  std::string authority = bracketed(cfg.host) + ":" + std::to_string(_port);
                  // Bound to every interface: the address the client used is the one it can reach.
                  if (cfg.host == "0.0.0.0" || cfg.host == "::") {
                      static const std::regex hostPattern(
                          R"([A-Za-z0-9.\-]+(:\d{1,5})?|\[[0-9A-Fa-f:.]+\](:\d{1,5})?)");
                      const std::string header = req.get_header_value("Host");
                      authority = std::regex_match(header, hostPattern)
                                      ? header
                                      : "127.0.0.1:" + std::to_string(_port);
                  }
                  Json doc;
                  doc["baseUrl"] = "http://" + authority + kApiPrefix;
                  if (cfg.minVersion)
                      doc["minVersion"] = *cfg.minVersion;
                  if (!cfg.supportNumber.empty())
                      doc["supportMobileNumber"] = cfg.supportNumber;
                  if (cfg.message)
                      doc["message"] = *cfg.message;
                  if (cfg.messageOnStart)
                      doc["messageOnStart"] = *cfg.messageOnStart;
                  doc["isUnderConstruction"] = cfg.underConstruction;
                  res.set_header("Cache-Control", "no-store");
                  writeJson(res, 200, doc);
              });

    ApiRouter router(_http, _context);
    registerAuthRoutes(router);
    registerCaseRoutes(router);
    registerLegalRoutes(router);
    registerFileRoutes(router);
    registerLawRoutes(router);
    registerMiscRoutes(router);

    // Unknown paths, oversized bodies and other refusals made before a handler ran still answer
    // with the envelope.
    _http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request &,
                                                                    httplib::Response &res) {
        if (!res.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        std::string message = "درخواست انجام نشد";
        if (res.status == 404)
            message = "مسیر درخواستی وجود ندارد";
        if (res.status == 413)
            message = kBodyTooLargeMessage;
        if (res.status == 405)
            message = "این روش درخواست پشتیبانی نمی‌شود";
        writeJson(res, res.status, errorEnvelope(message, "HTTP_" + std::to_string(res.status)));
        return httplib::Server::HandlerResponse::Handled;
    }));
    _http.set_exception_handler(
        [](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
            writeJson(res, 500, errorEnvelope("خطای داخلی سرور", "INTERNAL_ERROR"));
        });
}

} // namespace kelvora::server
