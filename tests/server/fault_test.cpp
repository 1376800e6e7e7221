#include "test_server.h"

#include "fault_injector.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace kelvora::test;
using kelvora::server::FaultInjector;
using kelvora::server::FaultKind;
using kelvora::server::ServerConfig;

namespace {

enum class Outcome { Normal, ServerError, NotJson, Truncated, Unauthorized };

Outcome expected(std::optional<FaultKind> fault) {
    if (!fault || *fault == FaultKind::Delay)
        return Outcome::Normal;
    switch (*fault) {
    case FaultKind::ServerError:
        return Outcome::ServerError;
    case FaultKind::NotJson:
        return Outcome::NotJson;
    case FaultKind::Truncated:
        return Outcome::Truncated;
    default:
        return Outcome::Unauthorized;
    }
}

Outcome observe(TestServer &server) {
    auto res = server.client()->Get("/api/appconfig/file");
    if (!res)
        return Outcome::Truncated; // the connection dropped inside the body
    auto body = nlohmann::json::parse(res->body, nullptr, false);
    if (body.is_discarded())
        return Outcome::NotJson;
    if (res->status == 500 && body["isSuccess"] == false)
        return Outcome::ServerError;
    if (res->status == 401 && body["isSuccess"] == false)
        return Outcome::Unauthorized;
    EXPECT_EQ(res->status, 200);
    EXPECT_TRUE(body["data"]["allowedExtensions"].is_array());
    return Outcome::Normal;
}

std::vector<Outcome> run(double rate, uint64_t seed, int count) {
    TestServer server([&](ServerConfig &c) {
        c.faultRate = rate;
        c.faultSeed = seed;
        c.faultDelayMs = 0;
    });
    std::vector<Outcome> outcomes;
    for (int i = 0; i < count; ++i)
        outcomes.push_back(observe(server));
    return outcomes;
}

} // namespace

TEST(Faults, SameSeedSameFaults) {
    const auto first = run(0.5, 7, 60);
    EXPECT_EQ(run(0.5, 7, 60), first);
    EXPECT_NE(run(0.5, 8, 60), first);
    // The outcomes are the injector's choices for request 0, 1, 2, ...
    FaultInjector injector(0.5, 7);
    for (size_t n = 0; n < first.size(); ++n) {
        EXPECT_EQ(first[n], expected(injector.decide(n))) << "request " << n;
    }
    size_t faults =
        std::count_if(first.begin(), first.end(), [](Outcome o) { return o != Outcome::Normal; });
    EXPECT_GT(faults, 10u);
    EXPECT_LT(faults, 50u);
}

TEST(Faults, RateBoundsKindsAndScope) {
    const auto none = run(0.0, 1, 30);
    EXPECT_EQ(std::count(none.begin(), none.end(), Outcome::Normal), 30);

    const auto all = run(1.0, 3, 80);
    for (Outcome kind :
         {Outcome::ServerError, Outcome::NotJson, Outcome::Truncated, Outcome::Unauthorized}) {
        EXPECT_GT(std::count(all.begin(), all.end(), kind), 0);
    }

    // Only the API is affected: the configuration document always answers.
    TestServer server([](ServerConfig &c) { c.faultRate = 1.0; });
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(server.get("/mobile_app_config.json").status, 200);
}

TEST(Faults, DelayThenNormalAnswer) {
    // Find a seed whose first request is delayed.
    uint64_t seed = 1;
    while (FaultInjector(1.0, seed).decide(0) != FaultKind::Delay)
        ++seed;
    TestServer server([&](ServerConfig &c) {
        c.faultRate = 1.0;
        c.faultSeed = seed;
        c.faultDelayMs = 300;
    });
    const auto start = std::chrono::steady_clock::now();
    Reply reply = server.get("/api/appconfig/file");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(reply.status, 200);
    EXPECT_GE(elapsed, std::chrono::milliseconds(300));
}
