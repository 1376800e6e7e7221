#pragma once

#include <cstdint>
#include <optional>

// The window's title bar follows the user's Windows app mode (light or dark).
struct TitleBarTheme {
    // The personalisation value "AppsUseLightTheme": 0 asks for a dark title bar, any other
    // value for a light one; no value (unreadable) leaves the title bar as it is.
    static std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme);

    // Reads "AppsUseLightTheme" under the current user's personalisation key. Windows only.
    static std::optional<std::uint32_t> readAppsUseLightTheme();

    // Reads the value and sets the window's immersive dark-mode attribute accordingly. Returns
    // the dark flag applied, none when the value was unreadable or the attribute refused.
    // `window` is an HWND. Windows only.
    static std::optional<bool> apply(void *window);
};
