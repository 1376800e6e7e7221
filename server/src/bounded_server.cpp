#include "bounded_server.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

namespace kelvora::server {

namespace {

using Clock = std::chrono::steady_clock;

// Waits until `sock` is readable (or writable) for at most `timeout`; false on time-out or
// error.
bool waitFor(socket_t sock, short events, std::chrono::milliseconds timeout) {
    pollfd entry{sock, events, 0};
    for (;;) {
        const int ready =
            ::poll(&entry, 1, static_cast<int>(std::max<long long>(0, timeout.count())));
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0 && (entry.revents & (events | POLLHUP)) != 0 &&
               (entry.revents & (POLLERR | POLLNVAL)) == 0;
    }
}

std::chrono::milliseconds duration(time_t sec, time_t usec) {
    return std::chrono::milliseconds(sec * 1000 + usec / 1000);
}

void addressOf(const sockaddr_storage &address, socklen_t length, std::string &ip, int &port) {
    std::array<char, NI_MAXHOST> host{};
    std::array<char, NI_MAXSERV> service{};
    if (::getnameinfo(reinterpret_cast<const sockaddr *>(&address), length, host.data(),
                      host.size(), service.data(), service.size(),
                      NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host.data();
        port = std::atoi(service.data());
    }
}

// One request's stream over the connection. Until the blank line that ends the head has been
// read, no read waits past the head's deadline; after it the usual read time-out holds.
class HeadDeadlineStream final : public httplib::Stream {
public:
    HeadDeadlineStream(socket_t sock, Clock::time_point headDeadline,
                       std::chrono::milliseconds readTimeout,
                       std::chrono::milliseconds writeTimeout)
        : _sock(sock), _headDeadline(headDeadline), _readTimeout(readTimeout),
          _writeTimeout(writeTimeout) {}

    bool is_readable() const override { return waitFor(_sock, POLLIN, _readWait()); }
    bool is_writable() const override { return waitFor(_sock, POLLOUT, _writeTimeout); }

    ssize_t read(char *ptr, size_t size) override {
        if (_offset == _filled) {
            if (!is_readable())
                return -1;
            ssize_t received = 0;
            do {
                received = ::recv(_sock, _buffer.data(), _buffer.size(), 0);
            } while (received < 0 && errno == EINTR);
            if (received <= 0)
                return received;
            _offset = 0;
            _filled = static_cast<size_t>(received);
            _watchForHeadEnd();
        }
        const size_t taken = std::min(size, _filled - _offset);
        std::memcpy(ptr, _buffer.data() + _offset, taken);
        _offset += taken;
        return static_cast<ssize_t>(taken);
    }

    ssize_t write(const char *ptr, size_t size) override {
        _watchAnswerHead(ptr, size);
        if (!is_writable())
            return -1;
        ssize_t sent = 0;
        do {
            sent = ::send(_sock, ptr, size, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        return sent;
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        if (::getpeername(_sock, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            addressOf(address, length, ip, port);
    }

    void get_local_ip_and_port(std::string &ip, int &port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        if (::getsockname(_sock, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            addressOf(address, length, ip, port);
    }

    socket_t socket() const override { return _sock; }

    // Whether the answer said "Connection: close" (a refusal that left the body unread does):
    // the connection must not be read on as if a next request followed.
    bool answerClosesConnection() const { return _answerCloses; }

private:
    void _watchAnswerHead(const char *ptr, size_t size) {
        if (_answerHeadDone)
            return;
        _answerHead.append(
            ptr, std::min(size, size_t(16384) - std::min(size_t(16384), _answerHead.size())));
        const size_t end = _answerHead.find("\r\n\r\n");
        if (end == std::string::npos && _answerHead.size() < 16384)
            return;
        _answerHeadDone = true;
        std::string head = _answerHead.substr(0, end);
        for (char &c : head)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        _answerCloses = head.find("\r\nconnection: close") != std::string::npos;
        _answerHead.clear();
    }

    std::chrono::milliseconds _readWait() const {
        if (_headDone)
            return _readTimeout;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(_headDeadline - Clock::now());
        return std::max(std::chrono::milliseconds(0), std::min(left, _readTimeout));
    }

    // Follows the bytes of the head up to its closing blank line ("\r\n\r\n", or "\n\n").
    void _watchForHeadEnd() {
        for (size_t i = 0; i < _filled && !_headDone; ++i) {
            const char c = _buffer[i];
            if (c == '\n') {
                _headDone = _lineLength == 0;
                _lineLength = 0;
            } else if (c != '\r') {
                ++_lineLength;
            }
        }
    }

    socket_t _sock;
    Clock::time_point _headDeadline;
    std::chrono::milliseconds _readTimeout;
    std::chrono::milliseconds _writeTimeout;
    std::array<char, 4096> _buffer{};
    size_t _offset = 0;
    size_t _filled = 0;
    size_t _lineLength = 0;
    bool _headDone = false;
    std::string _answerHead;
    bool _answerHeadDone = false;
    bool _answerCloses = false;
};

} // namespace

bool BoundedServer::process_and_close_socket(socket_t sock) {
    const auto readTimeout = duration(read_timeout_sec_, read_timeout_usec_);
    const auto writeTimeout = duration(write_timeout_sec_, write_timeout_usec_);
    const auto keepAlive = std::chrono::seconds(keep_alive_timeout_sec_);
    bool result = false;
    for (size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
        // The next request may take the keep-alive time to begin; looked at in short steps
        // so that stopping the server ends the wait.
        const auto idleUntil = Clock::now() + keepAlive;
        bool readable = false;
        while (!readable && svr_sock_ != INVALID_SOCKET && Clock::now() < idleUntil)
            readable = waitFor(sock, POLLIN, std::chrono::milliseconds(50));
        if (!readable)
            break;
        HeadDeadlineStream stream(sock, Clock::now() + _headDeadline, readTimeout, writeTimeout);
        bool closed = false;
        result = process_request(stream, left == 1, closed, nullptr);
        if (!result || closed || stream.answerClosesConnection())
            break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return result;
}

} // namespace kelvora::server
