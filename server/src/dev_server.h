#pragma once

#include "api_context.h"
#include "bounded_server.h"
#include "fault_injector.h"
#include "server_options.h"

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

namespace kelvora::server {

// The whole server: opens (and when asked seeds) the data folder, binds, and serves the
// configuration document and the API on a pool of worker threads.
class DevServer {
public:
    explicit DevServer(ServerConfig config);
    ~DevServer();
    DevServer(const DevServer &) = delete;
    DevServer &operator=(const DevServer &) = delete;

    // Binds the socket and starts serving on a background thread; returns the bound port.
    int start();
    // Stops accepting, finishes the requests in flight and joins the threads.
    void stop();
    // Asks the accept loop to end; safe from any thread, returns at once.
    void requestStop();
    // Blocks until the server stops.
    void wait();

    int port() const { return _port; }
    const std::string &host() const { return _context.config.host; }
    // http://HOST:PORT (brackets around IPv6 literals).
    std::string origin() const;
    ApiContext &context() { return _context; }

private:
    void _registerRoutes();
    httplib::Server::HandlerResponse _injectFault(const httplib::Request &req,
                                                  httplib::Response &res);

    ApiContext _context;
    BoundedServer _http;
    std::unique_ptr<FaultInjector> _faults;
    std::thread _thread;
    int _port = 0;
};

} // namespace kelvora::server
