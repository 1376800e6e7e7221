// Measures the reference server on loopback and prints the figures:
//   kelvora_server_bench [--seconds N] [--cases N] [--clients N]
#include "../common/figure_line.h"
#include "dev_server.h"
#include "schema.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace kelvora::server;
using Clock = std::chrono::steady_clock;

namespace {

struct Figures {
    size_t requests = 0;
    size_t failures = 0;
    double seconds = 0;
    double p50 = 0;
    double p99 = 0;
    double max = 0;
};

// `clients` threads, each with its own kept-alive connection, request `pathFor(i)` for `seconds`.
Figures load(int port, const std::string &token, int clients, double seconds,
             const std::function<std::string(size_t)> &pathFor) {
    std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
    std::atomic<size_t> failures{0};
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(30);
            httplib::Headers headers{{"Authorization", "Bearer " + token},
                                     {"Accept", "application/json"}};
            size_t i = static_cast<size_t>(c);
            while (Clock::now() < end) {
                const auto t0 = Clock::now();
                auto res = client.Get(pathFor(i), headers);
                const auto t1 = Clock::now();
                i += static_cast<size_t>(clients);
                if (!res || res->status != 200) {
                    ++failures;
                    continue;
                }
                latencies[static_cast<size_t>(c)].push_back(
                    std::chrono::duration<double, std::milli>(t1 - t0).count());
            }
        });
    }
    for (auto &t : threads)
        t.join();
    Figures f;
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (auto &l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    f.requests = all.size();
    f.failures = failures;
    if (!all.empty()) {
        f.p50 = all[all.size() / 2];
        f.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
        f.max = all.back();
    }
    return f;
}

void print(const char *name, const Figures &f) {
    std::printf("%-28s %8zu requests %6zu failed %9.1f req/s   p50 %7.2f ms   p99 %7.2f ms   "
                "max %7.2f ms\n",
                name, f.requests, f.failures, static_cast<double>(f.requests) / f.seconds, f.p50,
                f.p99, f.max);
}

} // namespace

int main(int argc, char **argv) {
    double seconds = 5;
    int cases = 2000;
    int clients = 16;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--seconds")
            seconds = std::stod(argv[i + 1]);
        if (arg == "--cases")
            cases = std::stoi(argv[i + 1]);
        if (arg == "--clients")
            clients = std::stoi(argv[i + 1]);
    }
    std::random_device random;
    const auto dir =
        std::filesystem::temp_directory_path() / ("kelvora-bench-" + std::to_string(random()));
    std::string code;
    std::mutex codeMutex;
    ServerConfig config;
    config.dataDir = dir;
    config.seed = true;
    config.otpSink = [&](const std::string &, const std::string &c) {
        std::lock_guard lock(codeMutex);
        code = c;
    };
    int status = 0;
    {
        DevServer server(config);
        const int port = server.start();
        httplib::Client client("127.0.0.1", port);
        const std::string phone = "09120000099";
        client.Post("/api/auth/send-otp", "{\"phoneNumber\":\"" + phone + "\"}",
                    "application/json");
        auto verified = client.Post(
            "/api/auth/verify-otp",
            "{\"phoneNumber\":\"" + phone + "\",\"otpCode\":\"" + code + "\"}", "application/json");
        if (!verified || verified->status != 200) {
            std::fprintf(stderr, "sign-in failed\n");
            return 1;
        }
        const std::string token = nlohmann::json::parse(verified->body)["data"]["token"];
        {
            // 2000 cases for this user, written straight into the database.
            auto conn = server.context().db->acquire();
            Transaction tx(*conn);
            auto insert = conn->prepare(
                "INSERT INTO cases(user_id, title, case_number, status, priority, client_name, "
                "court_name, branch, judge_name, created_at, updated_at) "
                "VALUES(1, ?, ?, 'InProgress', 'Normal', 'موکل نمونه', 'دادگاه عمومی حقوقی', "
                "'شعبه ۱۲', 'قاضی نمونه', ?, ?)");
            for (int i = 0; i < cases; ++i) {
                const std::string at = isoTime(1700000000 + i * 60);
                insert.bind(1, "پرونده آزمایشی بار شماره " + std::to_string(i))
                    .bind(2, "KV-" + std::to_string(100000 + i))
                    .bind(3, at)
                    .bind(4, at)
                    .run();
            }
            tx.commit();
        }
        std::printf(
            "kelvora-devserver on loopback: %d cases for one user, %d clients, %.0f s per run, "
            "%u processors\n",
            cases, clients, seconds, std::thread::hardware_concurrency());

        const std::string listPath = "/api/case/list?page=1&pageSize=2000";
        load(port, token, clients, 0.5, [&](size_t) { return listPath; }); // warm-up
        const Figures list = load(port, token, clients, seconds, [&](size_t) { return listPath; });
        print("case list (2000 items)", list);

        const std::vector<std::string> queries = {
            "فسخ",   "۳۰ روز",        "کارشناس",     "ودیعه", "دادخواست",
            "خسارت", "ذی‌نفع", "اجاره تجاری", "داوری", "شاسی"};
        auto searchPath = [&](size_t i) {
            return "/api/LawLibrary/text-search?" +
                   httplib::detail::params_to_query_str({{"query", queries[i % queries.size()]},
                                                         {"page", std::to_string(1 + i % 3)},
                                                         {"pageSize", "5"}});
        };
        const Figures search = load(port, token, clients, seconds, searchPath);
        print("text search (pages of 5)", search);

        const bool listOk = static_cast<double>(list.requests) / list.seconds >= 300 &&
                            list.p99 < 50 && list.failures == 0;
        const bool searchOk = search.p99 < 20 && search.failures == 0;
        std::printf(
            "targets: case list >= 300 req/s and p99 < 50 ms: %s; text search p99 < 20 ms: %s\n",
            listOk ? "met" : "NOT met", searchOk ? "met" : "NOT met");
        BenchFigure::print("reference server: case list of 2000, 16 clients",
                           static_cast<double>(list.requests) / list.seconds, "req/s", 300,
                           "higher");
        BenchFigure::print("reference server: case list of 2000, p99", list.p99, "ms", 50);
        BenchFigure::print("reference server: text search, p99", search.p99, "ms", 20);
        status = listOk && searchOk ? 0 : 1;
    }
    std::filesystem::remove_all(dir);
    return status;
}
