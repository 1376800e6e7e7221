// Hostile peers of the server: bodies too large or too deep for a JSON route, request heads
// sent one byte at a time, and host names dressed as loopback addresses.
#include "test_server.h"

#include "server_options.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace kelvora::test;
using kelvora::server::ServerConfig;

namespace {

constexpr size_t kMb = 1024 * 1024;

httplib::Headers jsonHeaders() {
    return {{"Accept", "application/json"}};
}

// A raw connection to the server on loopback; -1 when it cannot connect.
int connectTo(int port) {
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(sock, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(sock);
        return -1;
    }
    return sock;
}

// Everything the peer sends until it closes the connection.
std::string readAll(int sock) {
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = ::recv(sock, buffer, sizeof(buffer), 0)) > 0;)
        received.append(buffer, static_cast<size_t>(n));
    return received;
}

} // namespace

TEST(HostileBodies, JsonRoutesTakeAtMostOneMegabyte) {
    TestServer server;
    // Announced larger than the limit, on a route that needs no token: refused before any of
    // it is read (the peer gets its answer without sending the body).
    for (const size_t announced : {kMb + 1, 10 * kMb, size_t(1) << 40}) {
        const int sock = connectTo(server.server().port());
        ASSERT_GE(sock, 0);
        const std::string head = "POST /api/auth/send-otp HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                 "Content-Type: application/json\r\nContent-Length: " +
                                 std::to_string(announced) + "\r\n\r\n[[[[";
        ASSERT_EQ(::send(sock, head.data(), head.size(), MSG_NOSIGNAL), ssize_t(head.size()));
        const std::string answer = readAll(sock);
        ::close(sock);
        EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << announced << ": " << answer;
        EXPECT_NE(answer.find("حجم درخواست بیش از حد مجاز است"), std::string::npos);
    }

    // Ten megabytes of "[" (the body that took gigabytes to parse), sent chunked, without a
    // length to refuse it on: read within the payload limit, refused without being parsed.
    const std::string brackets(10 * kMb, '[');
    const auto started = std::chrono::steady_clock::now();
    auto chunked = server.client()->Post(
        "/api/auth/send-otp", jsonHeaders(),
        [&](size_t offset, httplib::DataSink &sink) {
            const size_t piece = std::min<size_t>(64 * 1024, brackets.size() - offset);
            sink.write(brackets.data() + offset, piece);
            if (offset + piece == brackets.size())
                sink.done();
            return true;
        },
        "application/json");
    ASSERT_TRUE(chunked);
    EXPECT_EQ(chunked->status, 413) << chunked->body;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));

    // Exactly at the limit a body is still parsed (and judged on its content).
    std::string padded = R"({"phoneNumber":"09120000040","deviceId":"test"})";
    padded += std::string(kMb - padded.size(), ' ');
    Reply atLimit = server.postRaw("/api/auth/send-otp", padded, "");
    EXPECT_EQ(atLimit.status, 200) << atLimit.raw;
}

TEST(HostileBodies, JsonNestedPastTheLimitIsRefused) {
    TestServer server;
    const auto nested = [](int depth) {
        return "{\"phoneNumber\":\"09120000041\",\"deviceId\":" + std::string(depth, '[') +
               std::string(depth, ']') + "}";
    };
    Reply deep = server.postRaw("/api/auth/send-otp", nested(100000), "");
    EXPECT_EQ(deep.status, 400) << deep.raw;
    EXPECT_EQ(deep.message(), "بدنه درخواست قالب JSON معتبری ندارد");
    // Within the limit the body is parsed and judged on its content.
    Reply shallow = server.postRaw("/api/auth/send-otp", nested(10), "");
    EXPECT_EQ(shallow.status, 400) << shallow.raw;
    EXPECT_NE(shallow.message(), "بدنه درخواست قالب JSON معتبری ندارد");
}

TEST(HostileBodies, UploadStillTakesTheFileQuota) {
    TestServer server;
    const std::string token = server.signIn("09120000042");
    const int64_t caseId = server.createCase(token, "مدارک حجیم");
    httplib::MultipartFormDataItems items = {
        {"caseId", std::to_string(caseId), "", ""},
        {"title", "قرارداد", "", ""},
        {"file", std::string(3 * kMb, 'x'), "contract.pdf", "application/octet-stream"},
    };
    httplib::Headers headers{{"Accept", "application/json"}, {"Authorization", "Bearer " + token}};
    Reply uploaded = toReply(server.client()->Post("/api/file/upload-with-text", headers, items));
    EXPECT_EQ(uploaded.status, 200) << uploaded.raw;
}

TEST(HostileHeads, DrippedHeadsDoNotStopTheService) {
    // As many connections as worker threads and one more, each sending its request head one
    // byte every 3 s: with a read time-out restarted by every byte they would hold every
    // worker for good.
    constexpr int workers = 60;
    TestServer server([](ServerConfig &c) { c.threads = workers; });
    const auto deadline =
        std::chrono::milliseconds(server.server().context().config.headDeadlineMs);
    std::vector<int> drippers;
    for (int i = 0; i < workers + 1; ++i) {
        const int sock = connectTo(server.server().port());
        ASSERT_GE(sock, 0);
        drippers.push_back(sock);
    }
    std::atomic<bool> dripping{true};
    std::atomic<int> refused{0};
    std::thread drip([&] {
        const std::string head = "GET /api/appconfig/file HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                 "X-Padding: " +
                                 std::string(200, 'a');
        for (size_t at = 0; dripping && at < head.size(); ++at) {
            int closed = 0;
            for (int sock : drippers) {
                if (::send(sock, &head[at], 1, MSG_NOSIGNAL) != 1)
                    ++closed;
            }
            refused = closed;
            for (int wait = 0; dripping && wait < 30; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    // A request sent while the drip goes on is answered once the heads' deadline passed.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto started = std::chrono::steady_clock::now();
    Reply answered = server.get("/api/appconfig/file");
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(answered.status, 200) << answered.raw;
    EXPECT_LT(waited, deadline + std::chrono::seconds(5));

    // Each dripping connection was closed by the server: the next bytes find it gone.
    for (int i = 0; i < 300 && refused < workers + 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(refused, workers + 1);
    dripping = false;
    drip.join();
    for (int sock : drippers)
        ::close(sock);
}

TEST(HostileHeads, ACompleteHeadWithinTheDeadlineIsServed) {
    // A head that takes its time but ends within the deadline is answered as usual.
    TestServer server([](ServerConfig &c) { c.headDeadlineMs = 3000; });
    const int sock = connectTo(server.server().port());
    ASSERT_GE(sock, 0);
    const std::string head =
        "GET /api/appconfig/file HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    for (size_t at = 0; at < head.size(); at += 10) {
        ASSERT_GT(::send(sock, head.data() + at, std::min<size_t>(10, head.size() - at), 0), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string answer = readAll(sock);
    ::close(sock);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer.substr(0, 200);
}

TEST(ServerOptions, LoopbackMeansALoopbackAddress) {
    struct Case {
        const char *host;
        bool loopback;
    };
    const Case cases[] = {
        {"localhost", true},
        {"127.0.0.1", true},
        {"127.5.6.7", true},
        {"::1", true},
        {"::ffff:127.0.0.1", true},
        {"127.example.org", false},
        {"127.0.0.1.nip.io", false},
        {"0.0.0.0", false},
        {"::", false},
        {"192.168.1.10", false},
        {"::ffff:10.0.0.1", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kelvora::server::isLoopbackHost(c.host), c.loopback) << c.host;

    // A name is refused as a listening host without --allow-remote.
    const auto parsed = kelvora::server::parseCommandLine({"--host", "127.example.org"});
    EXPECT_FALSE(parsed.config);
    EXPECT_NE(parsed.error.find("127.example.org"), std::string::npos) << parsed.error;
}
