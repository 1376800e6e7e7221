#pragma once

#include <httplib.h>

#include <chrono>

namespace kelvora::server {

// The HTTP server with a deadline on every request head: from its first byte, the request
// line and headers must be complete within `headDeadline`, or the connection is closed. The
// read time-out alone restarts with every byte, so a peer sending one byte every few seconds
// would hold a worker thread for good, and a few dozen such peers every worker.
class BoundedServer : public httplib::Server {
public:
    void setHeadDeadline(std::chrono::milliseconds deadline) { _headDeadline = deadline; }
    std::chrono::milliseconds headDeadline() const { return _headDeadline; }

private:
    // Serves one connection: its kept-alive requests one after the other, then closes it.
    bool process_and_close_socket(socket_t sock) override;

    std::chrono::milliseconds _headDeadline{10000};
};

} // namespace kelvora::server
