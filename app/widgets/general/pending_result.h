#pragma once

#include "kelvora_export.h"

#include <QVariant>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

namespace kelvora {

// The shared state behind PendingResult copies.
struct KELVORA_APP_EXPORT PendingResultState {
    std::optional<QVariant> value;
    std::vector<std::coroutine_handle<>> waiters;
};

// A result delivered once (by a closing page, dialog or sheet) and awaited by coroutines.
// Copies share one state, so an awaiting coroutine keeps its copy and resumes with the value
// even when the object that delivered it is gone. Waiters resume from the event loop, never
// inside complete(), so the closing code runs to its end before the opener continues.
class KELVORA_APP_EXPORT PendingResult {
public:
    PendingResult() : _state(std::make_shared<PendingResultState>()) {}

    // The first call decides the value; later calls do nothing.
    void complete(const QVariant &value) const;
    bool isComplete() const { return _state->value.has_value(); }
    // The delivered value, invalid while pending.
    QVariant value() const { return _state->value.value_or(QVariant()); }

    struct Awaiter {
        std::shared_ptr<PendingResultState> state;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> handle) const;
        QVariant await_resume() const;
    };
    Awaiter operator co_await() const { return Awaiter{_state}; }

private:
    std::shared_ptr<PendingResultState> _state;
};

} // namespace kelvora
