// Exercises the host's Win32 pieces on Windows (or under Wine): the title-bar registry rule,
// the version block of this executable (linked with the host's resources), DPI look-ups, COM.
#include "platform/win32_version_block.h"
#include "win32/com_apartment.h"
#include "win32/dpi_scaling.h"
#include "win32/title_bar_theme.h"
#include "win32/win32_console.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

int failures = 0;

void check(bool ok, const char *what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
    if (!ok)
        ++failures;
}

constexpr wchar_t kPersonalize[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

bool writeAppsUseLightTheme(std::optional<DWORD> value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kPersonalize, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    LSTATUS status;
    if (value)
        status = RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD,
                                reinterpret_cast<const BYTE *>(&*value), sizeof(DWORD));
    else {
        status = RegDeleteValueW(key, L"AppsUseLightTheme");
        if (status == ERROR_FILE_NOT_FOUND)
            status = ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

void checkTitleBarRule() {
    // The user's own setting is put back afterwards: the driver may run on a real desktop.
    const std::optional<std::uint32_t> original = TitleBarTheme::readAppsUseLightTheme();

    check(writeAppsUseLightTheme(0), "write AppsUseLightTheme = 0");
    check(TitleBarTheme::readAppsUseLightTheme() == 0u, "read back 0");
    check(TitleBarTheme::darkTitleBarFor(TitleBarTheme::readAppsUseLightTheme()) == true,
          "0 gives a dark title bar");

    check(writeAppsUseLightTheme(1), "write AppsUseLightTheme = 1");
    check(TitleBarTheme::darkTitleBarFor(TitleBarTheme::readAppsUseLightTheme()) == false,
          "1 gives a light title bar");

    check(writeAppsUseLightTheme(std::nullopt), "delete AppsUseLightTheme");
    check(!TitleBarTheme::readAppsUseLightTheme(), "missing value reads as none");
    HWND window = CreateWindowExW(0, L"STATIC", L"probe", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    check(window != nullptr, "probe window created");
    check(!TitleBarTheme::apply(window), "missing value leaves the title bar alone");
    if (window)
        DestroyWindow(window);

    if (original)
        writeAppsUseLightTheme(static_cast<DWORD>(*original));
}

std::wstring versionString(const std::vector<unsigned char> &block, const wchar_t *name) {
    std::wstring key = L"\\StringFileInfo\\040904b0\\";
    key += name;
    wchar_t *value = nullptr;
    UINT size = 0;
    if (!VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void **>(&value), &size) ||
        !value)
        return {};
    return value;
}

void checkVersionBlock() {
    const auto installed = Win32VersionBlock::readRunningExecutable();
    check(installed && installed->version == "1.4.3", "installed version 1.4.3");
    check(installed && installed->buildNumber == "24", "installed build number 24");

    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    std::vector<unsigned char> block(GetFileVersionInfoSizeW(path, &ignored));
    check(!block.empty() && GetFileVersionInfoW(path, 0, DWORD(block.size()), block.data()),
          "version block present");
    if (block.empty())
        return;
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT size = 0;
    check(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &size) && fixed &&
              fixed->dwFileVersionMS == MAKELONG(4, 1) && fixed->dwFileVersionLS == MAKELONG(24, 3),
          "numeric file version 1.4.3.24");
    const struct {
        const wchar_t *name;
        const wchar_t *value;
    } strings[] = {{L"FileDescription", L"Kelvora"}, {L"ProductName", L"Kelvora"},
                   {L"InternalName", L"kelvora"},    {L"OriginalFilename", L"kelvora.exe"},
                   {L"CompanyName", L"com.tarnesk"}, {L"ProductVersion", L"1.4.3+24"},
                   {L"FileVersion", L"1.4.3+24"}};
    for (const auto &entry : strings) {
        char what[96];
        std::snprintf(what, sizeof what, "version string %ls = %ls", entry.name, entry.value);
        check(versionString(block, entry.name) == entry.value, what);
    }
    check(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101), IMAGE_ICON, 0, 0,
                     LR_DEFAULTSIZE) != nullptr,
          "icon resource 101");
}

} // namespace

int main() {
    Win32Console::attach();
    {
        const ComApartment com;
        check(com.initialised(), "COM initialised as a single-threaded apartment");
    }
    checkTitleBarRule();
    checkVersionBlock();
    const unsigned dpi = DpiScaling::dpiNearest(10, 10);
    check(dpi >= 48 && dpi <= 960, "monitor DPI nearest the origin is plausible");
    DpiScaling::enableNonClientScaling(nullptr); // a missing window or function is ignored
    std::printf("%d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
