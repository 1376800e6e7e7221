#pragma once

#include <cstdint>
#include <optional>

// The window's title bar follows the user's Windows app mode (light or dark).
struct TitleBarTheme {
    // Reads the app mode and sets the window's immersive dark-mode attribute to match. Returns
    // the dark flag applied; none when the mode was unreadable (the title bar is left as it
    // is) or the attribute was refused. `window` is an HWND. Windows only.
    static std::optional<bool> apply(void *window);

    // Whether a top-level window message says the app mode may have changed: the colour-set
    // setting change ("ImmersiveColorSet", sent when the user switches light and dark) or the
    // compositor's colourisation change. `parameter` is the message's LPARAM.
    static bool isAppModeChange(unsigned message, std::intptr_t parameter);
};
