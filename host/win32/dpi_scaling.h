#pragma once

// A window's origin and size, in logical or in physical pixels.
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WindowRect &) const = default;
};

// Logical to physical pixels for the monitor a window opens on.
struct DpiScaling {
    static constexpr unsigned kBaseDpi = 96;

    // DPI / 96; an unknown DPI (0) counts as 96.
    static double scaleFor(unsigned dpi);

    // Origin and size times the scale, each truncated to whole pixels.
    static WindowRect scaled(const WindowRect &logical, unsigned dpi);

    // DPI of the monitor nearest to the point, via GetDpiForMonitor looked up at run time
    // (absent before Windows 8.1); 96 when it cannot be had. Windows only.
    static unsigned dpiNearest(int x, int y);

    // Calls EnableNonClientDpiScaling from User32 when it exists, so the title bar scales with
    // the monitor; `window` is an HWND receiving its first (non-client create) message. Returns
    // whether the call was made and succeeded. Windows only.
    static bool enableNonClientScaling(void *window);
};
