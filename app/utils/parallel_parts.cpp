/*
 * Shares numbered parts between the calling thread and idle pool threads through one atomic
 * counter. Threads claim parts until the counter passes the end, and the caller waits for its
 * helpers before returning, which keeps the borrowed function alive. Exceptions are stored by part
 * and raised once the work is done.
 */
#include "utils/parallel_parts.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <vector>

namespace kelvora::ParallelParts {

void run(int parts, const std::function<void(int)> &work) {
    if (parts <= 0)
        return;
    struct Shared {
        std::atomic<int> next{0};
        std::vector<std::exception_ptr> errors;
        QSemaphore finished;
    };
    const auto shared = std::make_shared<Shared>();
    shared->errors.resize(size_t(parts));
    // Each thread takes the next part not taken yet until none is left.
    const auto drain = [shared, &work, parts] {
        for (int part = shared->next++; part < parts; part = shared->next++) {
            try {
                work(part);
            } catch (...) {
                // No lock is needed: a part is claimed by one thread, which alone writes its slot.
                shared->errors[size_t(part)] = std::current_exception();
            }
        }
    };
    // `work` is borrowed by the helpers: this call waits for every one it started.
    int helpers = 0;
    QThreadPool *pool = QThreadPool::globalInstance();
    // Starts at 1 because the caller drains too: 4 parts need at most 3 helpers.
    for (int i = 1; i < parts; ++i) {
        if (!pool->tryStart([shared, drain] {
                drain();
                shared->finished.release();
            }))
            break;
        ++helpers;
    }
    drain();
    shared->finished.acquire(helpers);
    for (const std::exception_ptr &error : shared->errors)
        if (error)
            std::rethrow_exception(error);
}

int partsFor(qsizetype count, qsizetype atLeast) {
    // Division rounds down: 1000 items at 300 each make 3 parts, while 100 make 0, raised to 1
    // below.
    const qsizetype byCount = atLeast > 0 ? count / atLeast : 1;
    return int(std::clamp<qsizetype>(byCount, 1, std::max(1, QThread::idealThreadCount())));
}

} // namespace kelvora::ParallelParts
