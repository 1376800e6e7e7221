/*
 * Keeps the first value completed and wakes the coroutines suspended on it, in the order they
 * began waiting, each through a queued call on the application object.
 */
#include "widgets/general/pending_result.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace kelvora {

void PendingResult::complete(const QVariant &value) const {
    if (_state->value)
        return;
    _state->value = value;
    // Moved out first, so a waiter resumed directly below, when no application exists, cannot
    // change the list being walked.
    auto waiters = std::move(_state->waiters);
    _state->waiters.clear();
    for (auto handle : waiters) {
        if (auto *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [handle] { handle.resume(); }, Qt::QueuedConnection);
        else
            handle.resume();
    }
}

bool PendingResult::Awaiter::await_ready() const noexcept {
    return state->value.has_value();
}

void PendingResult::Awaiter::await_suspend(std::coroutine_handle<> handle) const {
    state->waiters.push_back(handle);
}

QVariant PendingResult::Awaiter::await_resume() const {
    return state->value.value_or(QVariant());
}

} // namespace kelvora
