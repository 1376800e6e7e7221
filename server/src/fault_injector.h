#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace kelvora::server {

enum class FaultKind { Delay, ServerError, NotJson, Truncated, Unauthorized };

std::string faultName(FaultKind kind);

// Chooses which API requests fail on purpose. The n-th API request's fate depends only on the
// seed and n, so the same sequence of requests meets the same faults on every run.
class FaultInjector {
public:
    FaultInjector(double rate, uint64_t seed) : _rate(rate), _seed(seed) {}

    // The fault of the n-th request (counting from 0), or nothing.
    std::optional<FaultKind> decide(uint64_t n) const;
    // Takes the next request number and decides its fault.
    std::optional<FaultKind> next(uint64_t *number = nullptr);
    bool enabled() const { return _rate > 0.0; }

private:
    double _rate;
    uint64_t _seed;
    std::atomic<uint64_t> _counter{0};
};

} // namespace kelvora::server
