#pragma once

#include "kelvora_export.h"

#include <stdexcept>

namespace kelvora {

// The installed version could not be read (the source failed, took too long, or gave a text
// that is not a version).
class KELVORA_CORE_EXPORT InstalledVersionUnavailable : public std::runtime_error {
public:
    InstalledVersionUnavailable() : std::runtime_error("InstalledVersionUnavailable") {}
};

} // namespace kelvora
