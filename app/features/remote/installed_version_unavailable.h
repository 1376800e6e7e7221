#pragma once

#include <stdexcept>

// The installed version could not be read (the source failed, took too long, or gave a text
// that is not a version).
class InstalledVersionUnavailable : public std::runtime_error {
public:
    InstalledVersionUnavailable() : std::runtime_error("InstalledVersionUnavailable") {}
};
