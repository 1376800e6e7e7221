#include "title_bar_theme.h"

#ifdef _WIN32
#include <dwmapi.h>
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
// Older SDK headers lack the name; the value is fixed by the system.
constexpr DWORD kImmersiveDarkModeAttribute = 20;
constexpr wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
#endif

} // namespace

std::optional<bool> TitleBarTheme::darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme) {
    if (!appsUseLightTheme)
        return std::nullopt;
    return *appsUseLightTheme == 0;
}

#ifdef _WIN32

std::optional<std::uint32_t> TitleBarTheme::readAppsUseLightTheme() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme",
                                        RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::optional<bool> TitleBarTheme::apply(void *window) {
    const auto dark = darkTitleBarFor(readAppsUseLightTheme());
    if (!dark || !window)
        return std::nullopt;
    const BOOL enabled = *dark ? TRUE : FALSE;
    const HRESULT result = DwmSetWindowAttribute(
        static_cast<HWND>(window), kImmersiveDarkModeAttribute, &enabled, sizeof(enabled));
    if (FAILED(result))
        return std::nullopt;
    return dark;
}

#endif
