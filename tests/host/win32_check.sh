#!/bin/sh
# Builds the host's Qt-free Win32 sources and a driver with the Windows cross compiler, and,
# for "run", executes the driver under Wine in a throw-away prefix.
#   win32_check.sh compile|run SOURCE_DIR BUILD_DIR GENERATED_INCLUDE_DIR
# Exit code 77 means skipped (CTest SKIP_RETURN_CODE).
set -eu
mode=$1 src=$2 out=$3 generated=$4
cxx=x86_64-w64-mingw32-g++
windres=x86_64-w64-mingw32-windres
exe=$out/win32_driver.exe

if ! command -v $cxx >/dev/null || ! command -v $windres >/dev/null; then
    echo "SKIPPED: $cxx / $windres not installed (Debian: g++-mingw-w64-x86-64)"
    exit 77
fi

if [ "$mode" = compile ]; then
    mkdir -p "$out"
    $windres -I "$src/host/win32" -I "$generated" "$src/host/win32/kelvora.rc" \
        -O coff -o "$out/kelvora_res.o"
    # windres decompiles the resources back to text: check what the macros expanded to.
    $windres -I "$src/host/win32" -I "$generated" "$src/host/win32/kelvora.rc" \
        -O rc -o "$out/kelvora_resolved.rc"
    for expected in 'FILEVERSION 1, 4, 3, 24' 'PRODUCTVERSION 1, 4, 3, 24' \
        'VALUE "ProductVersion", "1.4.3+24"' 'VALUE "FileVersion", "1.4.3+24"' \
        'VALUE "CompanyName", "com.tarnesk"' 'VALUE "OriginalFilename", "kelvora.exe"' \
        'VALUE "FileDescription", "Kelvora"' 'VALUE "ProductName", "Kelvora"' \
        'VALUE "InternalName", "kelvora"' '101 14 /* RT_GROUP_ICON */' '1 24 /* RT_MANIFEST */' \
        'level=""asInvoker""' '>PerMonitorV2<' '>true/pm<' \
        '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a'; do
        if ! grep -q -F -- "$expected" "$out/kelvora_resolved.rc"; then
            echo "FAIL: resources lack: $expected"
            exit 1
        fi
    done
    $cxx -std=c++20 -Wall -Wextra -Wpedantic -Werror -static \
        -I "$src/host" -I "$src/app" \
        "$src/host/win32/com_apartment.cpp" "$src/host/win32/dpi_scaling.cpp" \
        "$src/host/win32/title_bar_theme.cpp" "$src/host/win32/win32_console.cpp" \
        "$src/app/platform/win32_version_block.cpp" "$src/tests/host/win32_driver.cpp" \
        "$out/kelvora_res.o" -o "$exe" -ldwmapi -lversion -lole32 -luser32 -ladvapi32
    echo "built $exe"
    exit 0
fi

if ! command -v wine >/dev/null; then
    echo "SKIPPED: wine not installed; the registry rule and the version block run only under Wine or Windows"
    exit 77
fi
if [ ! -f "$exe" ]; then
    echo "SKIPPED: $exe was not built"
    exit 77
fi
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
WINEPREFIX=$prefix WINEDEBUG=-all wine "$exe"
