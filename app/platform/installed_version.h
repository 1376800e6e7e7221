#pragma once

#include "kelvora_export.h"

#include <QString>

#include <optional>

namespace kelvora {

// The version and build number of the running program, as the startup gate compares them.
struct KELVORA_CORE_EXPORT InstalledVersion {
    QString version;     // "1.4.3"
    QString buildNumber; // "24"

    // "1.4.3+24"; just the version when the build number is empty.
    QString text() const;

    // On Windows from the executable's version block, elsewhere the version compiled in. No
    // value when the version block cannot be read.
    static std::optional<InstalledVersion> read();
};

} // namespace kelvora
