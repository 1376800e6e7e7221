#include "fault_injector.h"

#include "crypto_utils.h"

namespace kelvora::server {

std::string faultName(FaultKind kind) {
    switch (kind) {
    case FaultKind::Delay:
        return "delay";
    case FaultKind::ServerError:
        return "server-error";
    case FaultKind::NotJson:
        return "not-json";
    case FaultKind::Truncated:
        return "truncated";
    case FaultKind::Unauthorized:
        return "unauthorized";
    }
    return "unknown";
}

std::optional<FaultKind> FaultInjector::decide(uint64_t n) const {
    if (_rate <= 0.0)
        return std::nullopt;
    const double draw = static_cast<double>(crypto::mix64(_seed, n) >> 11) * 0x1.0p-53;
    if (draw >= _rate)
        return std::nullopt;
    return static_cast<FaultKind>(crypto::mix64(_seed ^ 0x5DEECE66DULL, n) % 5);
}

std::optional<FaultKind> FaultInjector::next(uint64_t *number) {
    const uint64_t n = _counter.fetch_add(1);
    if (number)
        *number = n;
    return decide(n);
}

} // namespace kelvora::server
