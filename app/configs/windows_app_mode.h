#pragma once

#include "kelvora_export.h"

#include <cstdint>
#include <optional>

namespace kelvora {

// The user's Windows app mode: the DWORD "AppsUseLightTheme" under the current user's
// personalisation key, 0 for dark and any other value for light. Free of Qt so that the
// host's title bar, the application's system theme and the Windows cross build share it.
struct KELVORA_CORE_EXPORT WindowsAppMode {
    // Dark for 0, light for any other value, none when the value could not be read.
    static std::optional<bool> darkFor(std::optional<std::uint32_t> appsUseLightTheme);

    // The stored value; none when it is absent or not a DWORD, and always none off Windows.
    static std::optional<std::uint32_t> readAppsUseLightTheme();

    // Whether the user's app mode is dark; none when it cannot be read.
    static std::optional<bool> readDark() { return darkFor(readAppsUseLightTheme()); }
};

} // namespace kelvora
