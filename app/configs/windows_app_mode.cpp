/*
 * Reads the light or dark choice from the current user's registry, keeping an unreadable value
 * apart from both answers.
 */
#include "configs/windows_app_mode.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kelvora {

std::optional<bool> WindowsAppMode::darkFor(std::optional<std::uint32_t> appsUseLightTheme) {
    if (!appsUseLightTheme)
        return std::nullopt;
    return *appsUseLightTheme == 0;
}

std::optional<std::uint32_t> WindowsAppMode::readAppsUseLightTheme() {
#ifdef _WIN32
    DWORD value = 0;
    DWORD size = sizeof(value);
    // The type flag makes the call fail for a value that is not a DWORD, so success means all four
    // bytes were filled.
    const LSTATUS status = RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
#else
    return std::nullopt;
#endif
}

} // namespace kelvora
