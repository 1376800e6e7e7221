#include "dpi_scaling.h"

#ifdef _WIN32
#include <windows.h>
#endif

double DpiScaling::scaleFor(unsigned dpi) {
    return dpi == 0 ? 1.0 : static_cast<double>(dpi) / kBaseDpi;
}

WindowRect DpiScaling::scaled(const WindowRect &logical, unsigned dpi) {
    const double scale = scaleFor(dpi);
    const auto times = [scale](int value) {
        return static_cast<int>(value * scale);
    };
    return {times(logical.x), times(logical.y), times(logical.width), times(logical.height)};
}

#ifdef _WIN32

namespace {

// The monitor-DPI kind "effective" of shcore's MONITOR_DPI_TYPE.
constexpr int kEffectiveDpi = 0;

template <typename Function> Function lookUp(const wchar_t *module, const char *name) {
    HMODULE handle = GetModuleHandleW(module);
    if (!handle)
        handle = LoadLibraryW(module);
    if (!handle)
        return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(handle, name)));
}

} // namespace

unsigned DpiScaling::dpiNearest(int x, int y) {
    using GetDpiForMonitorFunction = HRESULT(WINAPI *)(HMONITOR, int, UINT *, UINT *);
    static const auto getDpiForMonitor =
        lookUp<GetDpiForMonitorFunction>(L"Shcore.dll", "GetDpiForMonitor");
    if (!getDpiForMonitor)
        return kBaseDpi;
    const HMONITOR monitor = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
    UINT dpiX = 0;
    UINT dpiY = 0;
    if (FAILED(getDpiForMonitor(monitor, kEffectiveDpi, &dpiX, &dpiY)) || dpiX == 0)
        return kBaseDpi;
    return dpiX;
}

bool DpiScaling::enableNonClientScaling(void *window) {
    using EnableNonClientDpiScalingFunction = BOOL(WINAPI *)(HWND);
    static const auto enable =
        lookUp<EnableNonClientDpiScalingFunction>(L"User32.dll", "EnableNonClientDpiScaling");
    return enable && window && enable(static_cast<HWND>(window));
}

#endif
