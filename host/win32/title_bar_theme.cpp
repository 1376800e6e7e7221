#include "title_bar_theme.h"

#include "configs/windows_app_mode.h"

#include <dwmapi.h>
#include <windows.h>

#include <cwchar>

using namespace kelvora;

namespace {

// Older SDK headers lack the name; the value is fixed by the system.
constexpr DWORD kImmersiveDarkModeAttribute = 20;

} // namespace

std::optional<bool> TitleBarTheme::apply(void *window) {
    const auto dark = WindowsAppMode::readDark();
    if (!dark || !window)
        return std::nullopt;
    const BOOL enabled = *dark ? TRUE : FALSE;
    const HRESULT result = DwmSetWindowAttribute(
        static_cast<HWND>(window), kImmersiveDarkModeAttribute, &enabled, sizeof(enabled));
    if (FAILED(result))
        return std::nullopt;
    return dark;
}

bool TitleBarTheme::isAppModeChange(unsigned message, std::intptr_t parameter) {
    if (message == WM_DWMCOLORIZATIONCOLORCHANGED)
        return true;
    if (message != WM_SETTINGCHANGE || parameter == 0)
        return false;
    return std::wcscmp(reinterpret_cast<const wchar_t *>(parameter), L"ImmersiveColorSet") == 0;
}
