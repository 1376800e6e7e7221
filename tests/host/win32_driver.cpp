// Exercises the host's Win32 pieces on Windows or under Wine: the console rule (through a
// windowed probe program), the COM apartment, the app-mode registry rule of the title bar and
// of the system theme with its change message, the version block, the icon and the manifest's
// DPI awareness of this executable (linked with the host's resources).
#include "configs/windows_app_mode.h"
#include "platform/win32_version_block.h"
#include "win32/com_apartment.h"
#include "win32/title_bar_theme.h"

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace kelvora;

namespace {

int failures = 0;

void check(bool ok, const char *what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

std::wstring besideThisProgram(const wchar_t *name) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring result(path, length);
    result.resize(result.find_last_of(L"\\/") + 1);
    return result + name;
}

// Runs the console probe with the given creation flags; its exit code, or -1.
int runConsoleProbe(DWORD flags) {
    std::wstring command = L"\"" + besideThisProgram(L"win32_console_probe.exe") + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                        &startup, &process))
        return -1;
    DWORD code = DWORD(-1);
    if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return int(code);
}

std::wstring consoleText() {
    HANDLE output =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE)
        return {};
    CONSOLE_SCREEN_BUFFER_INFO info{};
    std::wstring text;
    if (GetConsoleScreenBufferInfo(output, &info)) {
        text.resize(size_t(info.dwSize.X) * size_t(info.dwSize.Y));
        DWORD read = 0;
        ReadConsoleOutputCharacterW(output, text.data(), DWORD(text.size()), COORD{0, 0}, &read);
        text.resize(read);
    }
    CloseHandle(output);
    return text;
}

void checkConsoleRule() {
    // From the desktop (no console to attach to) and without a debugger: no console appears.
    check(runConsoleProbe(DETACHED_PROCESS) == 0,
          "console: started without a console, none is created");

    // From a console: the probe's output lands in it. The driver opens a console of its own
    // (and reads it back) so that the outcome does not depend on how it was started itself.
    FreeConsole();
    if (!AllocConsole()) {
        check(false, "console: a console for the probe");
        return;
    }
    const int code = runConsoleProbe(0);
    const std::wstring text = consoleText();
    FreeConsole();
    check(code == 1, "console: started from a console, the probe attaches to it");
    for (const wchar_t *marker : {L"probe-stdout", L"probe-stderr", L"probe-cout"}) {
        char what[80];
        std::snprintf(what, sizeof what, "console: %ls reaches the console", marker);
        check(text.find(marker) != std::wstring::npos, what);
    }
}

void checkComApartment() {
    {
        const ComApartment com;
        check(com.initialised(), "COM: initialised");
        APTTYPE type{};
        APTTYPEQUALIFIER qualifier{};
        check(SUCCEEDED(CoGetApartmentType(&type, &qualifier)) &&
                  (type == APTTYPE_STA || type == APTTYPE_MAINSTA),
              "COM: the thread is a single-threaded apartment");
        check(CoInitializeEx(nullptr, COINIT_MULTITHREADED) == RPC_E_CHANGED_MODE,
              "COM: the apartment is not multithreaded");
    }
    // Released with the object: the thread may be initialised afresh in another mode.
    const HRESULT again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    check(again == S_OK, "COM: uninitialised when the apartment object ends");
    if (SUCCEEDED(again))
        CoUninitialize();
}

constexpr wchar_t kPersonalize[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Writes "AppsUseLightTheme" as a DWORD, as text (a wrong kind), or deletes it.
bool writeAppsUseLightTheme(std::optional<DWORD> value, const wchar_t *asText = nullptr) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kPersonalize, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    LSTATUS status;
    if (asText)
        status = RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_SZ,
                                reinterpret_cast<const BYTE *>(asText),
                                DWORD((wcslen(asText) + 1) * sizeof(wchar_t)));
    else if (value)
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

// What the probe window saw: the number of app-mode changes it reacted to and the title-bar
// flag the last one applied. Its procedure reacts as the host's message filter does.
struct Reactions {
    int count = 0;
    std::optional<bool> applied;
} reactions;

LRESULT CALLBACK probeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (TitleBarTheme::isAppModeChange(message, lParam)) {
        ++reactions.count;
        reactions.applied = TitleBarTheme::apply(window);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND createProbeWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = probeProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KelvoraAppModeProbe";
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, windowClass.lpszClassName, L"probe", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                           100, nullptr, nullptr, windowClass.hInstance, nullptr);
}

LPARAM settingName(const wchar_t *name) {
    return reinterpret_cast<LPARAM>(name);
}

void checkAppModeRule() {
    // The user's own setting is put back afterwards: the driver may run on a real desktop.
    const std::optional<std::uint32_t> original = WindowsAppMode::readAppsUseLightTheme();
    const HWND window = createProbeWindow();
    check(window != nullptr, "app mode: probe window created");

    // One switch after another, as the user flips the setting while the program runs: the
    // reading (the system theme's) follows the stored value, and the colour-set message makes
    // the window apply it to its title bar.
    const struct {
        const char *what;
        std::optional<DWORD> value;
        const wchar_t *asText;
        std::optional<std::uint32_t> read;
        std::optional<bool> dark;
    } steps[] = {
        {"0 is dark", 0, nullptr, 0u, true},
        {"1 is light", 1, nullptr, 1u, false},
        {"back to 0 is dark again", 0, nullptr, 0u, true},
        {"any other number is light", 2, nullptr, 2u, false},
        {"text instead of a number is unreadable", std::nullopt, L"0", std::nullopt, std::nullopt},
        {"no value is unreadable", std::nullopt, nullptr, std::nullopt, std::nullopt},
    };
    for (const auto &step : steps) {
        char what[120];
        std::snprintf(what, sizeof what, "app mode: %s (written)", step.what);
        check(writeAppsUseLightTheme(step.value, step.asText), what);
        std::snprintf(what, sizeof what, "app mode: %s (read)", step.what);
        check(WindowsAppMode::readAppsUseLightTheme() == step.read &&
                  WindowsAppMode::readDark() == step.dark,
              what);
        const int before = reactions.count;
        reactions.applied = !step.dark; // anything but the expected flag
        SendMessageW(window, WM_SETTINGCHANGE, 0, settingName(L"ImmersiveColorSet"));
        std::snprintf(what, sizeof what, "app mode: %s (title bar on the colour-set message)",
                      step.what);
        check(reactions.count == before + 1 && reactions.applied == step.dark, what);
    }

    // Other setting changes are not the app mode's; the compositor's colourisation change is.
    writeAppsUseLightTheme(0);
    const int before = reactions.count;
    SendMessageW(window, WM_SETTINGCHANGE, 0, settingName(L"intl"));
    SendMessageW(window, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    SendMessageW(window, WM_SIZE, 0, 0);
    check(reactions.count == before, "app mode: other messages leave the title bar alone");
    SendMessageW(window, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    check(reactions.count == before + 1 && reactions.applied == true,
          "app mode: the colourisation change applies it too");

    if (window)
        DestroyWindow(window);
    if (original)
        writeAppsUseLightTheme(static_cast<DWORD>(*original));
    else
        writeAppsUseLightTheme(std::nullopt);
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
    check(installed && installed->version == "1.4.3", "version: installed version 1.4.3");
    check(installed && installed->buildNumber == "24", "version: installed build number 24");

    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    std::vector<unsigned char> block(GetFileVersionInfoSizeW(path, &ignored));
    check(!block.empty() && GetFileVersionInfoW(path, 0, DWORD(block.size()), block.data()),
          "version: block present");
    if (block.empty())
        return;
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT size = 0;
    check(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &size) && fixed &&
              fixed->dwFileVersionMS == MAKELONG(4, 1) && fixed->dwFileVersionLS == MAKELONG(24, 3),
          "version: numeric file version 1.4.3.24");
    const struct {
        const wchar_t *name;
        const wchar_t *value;
    } strings[] = {{L"FileDescription", L"Kelvora"}, {L"ProductName", L"Kelvora"},
                   {L"InternalName", L"kelvora"},    {L"OriginalFilename", L"kelvora.exe"},
                   {L"CompanyName", L"com.tarnesk"}, {L"ProductVersion", L"1.4.3+24"},
                   {L"FileVersion", L"1.4.3+24"}};
    for (const auto &entry : strings) {
        char what[96];
        std::snprintf(what, sizeof what, "version: string %ls = %ls", entry.name, entry.value);
        check(versionString(block, entry.name) == entry.value, what);
    }
}

BOOL CALLBACK collectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
    auto *list = reinterpret_cast<std::vector<std::wstring> *>(names);
    list->push_back(IS_INTRESOURCE(name) ? L"#" + std::to_wstring(ULONG_PTR(name)) : name);
    return TRUE;
}

void checkIcon() {
    const HMODULE self = GetModuleHandleW(nullptr);
    // The window class of Qt's Windows platform takes its large and small icons by this name.
    check(LoadImageW(self, L"IDI_ICON1", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE) != nullptr &&
              LoadImageW(self, L"IDI_ICON1", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                         GetSystemMetrics(SM_CYSMICON), 0) != nullptr,
          "icon: the window class icon IDI_ICON1 loads");
    // Explorer shows the executable's first icon group: it must be the same one.
    std::vector<std::wstring> groups;
    EnumResourceNamesW(self, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, collectName,
                       reinterpret_cast<LONG_PTR>(&groups));
    check(groups.size() == 1 && groups.front() == L"IDI_ICON1",
          "icon: IDI_ICON1 is the executable's only icon group");
}

std::wstring manifestSetting(const wchar_t *schema, const wchar_t *name) {
    wchar_t value[64] = {};
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, nullptr, schema, name, value, 64, &written))
        return {};
    return value;
}

void checkDpiAwareness() {
    // Qt scales the 1280 x 720 window with each monitor's DPI only when the process is per-monitor
    // aware from its start: the loader reads that from the embedded manifest.
    check(manifestSetting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                          L"dpiAwareness") == L"PerMonitorV2",
          "DPI: the manifest declares per-monitor (v2) awareness");
    check(manifestSetting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware") ==
              L"true/pm",
          "DPI: the manifest declares per-monitor awareness for older systems");
}

} // namespace

int main() {
    checkConsoleRule();
    checkComApartment();
    checkAppModeRule();
    checkVersionBlock();
    checkIcon();
    checkDpiAwareness();
    std::printf("%d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
