#pragma once

#include "kelvora_export.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kelvora {

// The installed version as the executable's version block records it. Free of Qt and of
// Windows headers so it builds with the Windows cross compiler and in native tests alike.
struct KELVORA_CORE_EXPORT Win32VersionBlock {
    std::string version;     // "1.4.3"
    std::string buildNumber; // "24"

    // Splits the product version text ("1.4.3+24") into version and build number. Without a
    // "+" the build number is the fourth field of the numeric version; without text the
    // version is the numeric one's first three fields. Nothing usable gives no value.
    static std::optional<Win32VersionBlock> fromParts(const std::string &productVersionText,
                                                      const std::array<std::uint16_t, 4> &numeric);

    // Reads the block of the running executable (GetFileVersionInfoW / VerQueryValueW). No
    // value when the executable has no block, and always none outside Windows.
    static std::optional<Win32VersionBlock> readRunningExecutable();
};

} // namespace kelvora
