/*
 * Reads the product version from the running executable's resources and splits it into version and
 * build number. readRunningExecutable() gathers the version text and the four numeric fields, and
 * leaves each empty or zero when it is absent. fromParts() then decides between them, with no
 * system calls of its own.
 */
#include "win32_version_block.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#include <vector>
#endif

namespace kelvora {

namespace {

// Joins the first `fields` numbers with dots: {1, 4, 3, 24} with 3 gives "1.4.3". `fields` must
// not exceed 4.
std::string numericText(const std::array<std::uint16_t, 4> &numeric, std::size_t fields) {
    std::string text;
    for (std::size_t i = 0; i < fields; ++i) {
        if (i > 0)
            text += '.';
        text += std::to_string(numeric[i]);
    }
    return text;
}

#ifdef _WIN32
std::string utf8Of(const wchar_t *text) {
    // With length -1 the size includes the terminator, so 1 means an empty text and 0 a failure.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    result.resize(static_cast<std::size_t>(size - 1));
    return result;
}
#endif

} // namespace

std::optional<Win32VersionBlock>
Win32VersionBlock::fromParts(const std::string &productVersionText,
                             const std::array<std::uint16_t, 4> &numeric) {
    if (productVersionText.empty()) {
        // All four fields zero counts as no numeric version.
        if (numeric == std::array<std::uint16_t, 4>{})
            return std::nullopt;
        // {1, 4, 3, 24} gives version "1.4.3" and build number "24".
        return Win32VersionBlock{numericText(numeric, 3), std::to_string(numeric[3])};
    }
    const auto plus = productVersionText.find('+');
    if (plus == std::string::npos)
        return Win32VersionBlock{productVersionText, std::to_string(numeric[3])};
    // A text such as "+24" has a build number but no version, so it gives no value.
    if (plus == 0)
        return std::nullopt;
    // The first "+" divides the text; a later one stays in the build number.
    return Win32VersionBlock{productVersionText.substr(0, plus),
                             productVersionText.substr(plus + 1)};
}

std::optional<Win32VersionBlock> Win32VersionBlock::readRunningExecutable() {
#ifdef _WIN32
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return std::nullopt;
        // A path that does not fit is cut and the returned length equals the buffer size, so only
        // a smaller length proves the path complete. Otherwise the buffer doubles, from 260 to 520
        // and so on.
        if (length < path.size())
            break;
        path.resize(path.size() * 2);
    }
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.data(), &ignored);
    if (size == 0)
        return std::nullopt;
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(path.data(), 0, size, block.data()))
        return std::nullopt;

    std::array<std::uint16_t, 4> numeric{};
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT fixedSize = 0;
    // VerQueryValueW returns pointers into `block`, so `block` must stay alive and unchanged while
    // they are used.
    if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &fixedSize) &&
        fixed && fixedSize >= sizeof(VS_FIXEDFILEINFO)) {
        // Each 32-bit half packs two fields: 0x00010004 gives 1 and 4.
        numeric = {HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS),
                   HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS)};
    }

    // The string table is keyed by language and code page; take the first translation listed.
    std::string text;
    struct Translation {
        WORD language;
        WORD codePage;
    } *translations = nullptr;
    UINT translationsSize = 0;
    if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                       reinterpret_cast<void **>(&translations), &translationsSize) &&
        translations && translationsSize >= sizeof(Translation)) {
        wchar_t key[64];
        // Both numbers are padded to four hex digits, as the table's name requires: 0x0409 and
        // 0x04b0 give "040904b0". The whole key has 39 characters, well within the buffer.
        std::swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\ProductVersion",
                      translations[0].language, translations[0].codePage);
        wchar_t *value = nullptr;
        UINT valueSize = 0;
        if (VerQueryValueW(block.data(), key, reinterpret_cast<void **>(&value), &valueSize) &&
            value && valueSize > 0)
            text = utf8Of(value);
    }
    return fromParts(text, numeric);
#else
    return std::nullopt;
#endif
}

} // namespace kelvora
