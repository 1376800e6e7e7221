#pragma once

#include "kelvora_export.h"

#include <QtGlobal>

#include <functional>

namespace kelvora {

// Work made of parts that do not depend on each other (reading the records of a long list,
// parsing the pieces of a large answer), spread over the idle threads of the global pool.
namespace ParallelParts {

// Runs `work(part)` once for every part in [0, parts) and returns when all have finished. Idle
// pool threads take parts, the calling thread takes the rest, so nothing ever waits for a pool
// thread that is not there (also when called from a pool thread, or with the pool busy). When
// parts throw, the exception of the lowest part is raised again here, after every part ran.
KELVORA_CORE_EXPORT void run(int parts, const std::function<void(int)> &work);

// How many parts `count` items are worth: one per `atLeast` items, at most one per processor.
KELVORA_CORE_EXPORT int partsFor(qsizetype count, qsizetype atLeast);

} // namespace ParallelParts

} // namespace kelvora
