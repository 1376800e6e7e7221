#pragma once

#include "kelvora_export.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace kelvora {

// Work too long for one turn of the interface thread (decoding a large answer, splitting a long
// one into sections), done by a thread of the pool while the awaiting coroutine is suspended.
// The work owns everything it reads: capture by value (implicitly shared Qt values cost nothing
// to copy) and touch no widget or other object of the interface thread. The coroutine resumes
// on its own thread once the work is done; a screen that went away meanwhile checks its guard
// as after any await and drops the result. An exception the work raises is raised again where
// the result is awaited, of the same type.
namespace OffThread {

// Bodies and texts above this size are worth a trip to the pool; below it the hand-over would
// cost more than the work.
inline constexpr qsizetype threshold = 256 * 1024;

template <typename T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
};

// Runs `work()` on a pool thread; the result (or the exception) comes back to the awaiting
// coroutine. The result is moved back, never copied.
template <typename Work>
auto run(Work work) -> QCoro::Task<std::decay_t<std::invoke_result_t<Work &>>> {
    using T = std::decay_t<std::invoke_result_t<Work &>>;
    static_assert(!std::is_void_v<T>, "the work gives its result back");
    // Shared, so the future copies a pointer and never the result itself.
    using Shared = std::shared_ptr<Outcome<T>>;
    auto promise = std::make_shared<QPromise<Shared>>();
    QFuture<Shared> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        auto outcome = std::make_shared<Outcome<T>>();
        try {
            outcome->value.emplace(work());
        } catch (...) {
            outcome->error = std::current_exception();
        }
        promise->addResult(std::move(outcome));
        promise->finish();
    });
    const Shared outcome = co_await future;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return std::move(*outcome->value);
}

} // namespace OffThread

} // namespace kelvora
