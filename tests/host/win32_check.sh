#!/bin/sh
# Builds the host's Qt-free Win32 sources into a driver (and a windowed console probe) with the
# Windows cross compiler, and, for "run", executes the driver under Wine in a throw-away prefix.
#   win32_check.sh compile|run SOURCE_DIR BUILD_DIR GENERATED_INCLUDE_DIR
# A missing tool is a failure, never a skip: scripts/setup installs every one of them.
set -eu
mode=$1 src=$2 out=$3 generated=$4
cxx=x86_64-w64-mingw32-g++
windres=x86_64-w64-mingw32-windres
exe=$out/win32_driver.exe
probe=$out/win32_console_probe.exe

fail() {
    echo "FAIL: $*"
    exit 1
}

if [ "$mode" = compile ]; then
    command -v $cxx >/dev/null && command -v $windres >/dev/null ||
        fail "$cxx / $windres not installed (Debian: g++-mingw-w64-x86-64; run scripts/setup)"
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
        'VALUE "InternalName", "kelvora"' '"IDI_ICON1" 14 /* RT_GROUP_ICON */' \
        '1 24 /* RT_MANIFEST */' 'level=""asInvoker""' '>PerMonitorV2<' '>true/pm<' \
        '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a'; do
        grep -q -F -- "$expected" "$out/kelvora_resolved.rc" || fail "resources lack: $expected"
    done
    # Qt's window class loads the icon group by that name only: no other group may exist.
    groups=$(grep -c -F '14 /* RT_GROUP_ICON */' "$out/kelvora_resolved.rc")
    [ "$groups" -eq 1 ] || fail "resources hold $groups icon groups, expected only IDI_ICON1"
    flags="-std=c++20 -Wall -Wextra -Wpedantic -Werror -static -I $src/host -I $src/app"
    # The core's Win32 sources as a library of their own, built as the core library is: only
    # what its export macro marks leaves the DLL (no automatic export of every symbol).
    dll=$out/kelvora-core-win32.dll
    # shellcheck disable=SC2086
    $cxx $flags -DKELVORA_CORE_LIBRARY -shared \
        "$src/app/configs/windows_app_mode.cpp" "$src/app/platform/win32_version_block.cpp" \
        -o "$dll" -Wl,--exclude-all-symbols -Wl,--out-implib,"$out/libkelvora-core-win32.dll.a" \
        -lversion -ladvapi32 -luser32
    exported=$(x86_64-w64-mingw32-objdump -p "$dll" |
        sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | grep -c '_ZN7kelvora' || true)
    unmarked=$(x86_64-w64-mingw32-objdump -p "$dll" |
        sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | grep '^\s*\[ *[0-9]' |
        grep -v -E '_ZN7kelvora(14WindowsAppMode|17Win32VersionBlock)' || true)
    [ "$exported" -ge 4 ] || fail "the DLL exports $exported of the marked functions, expected 4"
    [ -z "$unmarked" ] || fail "the DLL exports what its macro does not mark: $unmarked"
    # The driver imports them from the DLL, as the program imports the core's classes.
    # shellcheck disable=SC2086
    $cxx $flags \
        "$src/host/win32/com_apartment.cpp" "$src/host/win32/title_bar_theme.cpp" \
        "$src/host/win32/win32_console.cpp" "$src/tests/host/win32_driver.cpp" \
        "$out/kelvora_res.o" -o "$exe" "$out/libkelvora-core-win32.dll.a" \
        -ldwmapi -lversion -lole32 -luser32 -ladvapi32
    x86_64-w64-mingw32-objdump -p "$exe" | grep -q 'DLL Name: kelvora-core-win32.dll' ||
        fail "the driver does not import the core's DLL"
    # shellcheck disable=SC2086
    $cxx $flags -DKELVORA_CORE_LIBRARY -mwindows "$src/host/win32/win32_console.cpp" \
        "$src/tests/host/win32_console_probe.cpp" -o "$probe"
    echo "built $exe and $probe"
    exit 0
fi

command -v wine >/dev/null && command -v wineboot >/dev/null && command -v wineserver >/dev/null ||
    fail "wine not installed (Debian packages wine and wine64; run scripts/setup)"
[ -f "$exe" ] && [ -f "$probe" ] || fail "$exe or $probe was not built (host.win32_mingw_build)"

# A private prefix: nothing of the user's (or root's) own Wine set-up is read or changed, and
# its wineserver is this run's alone.
prefix=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-wine.XXXXXX")
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true; rm -rf "$prefix"' EXIT
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

started=$(now)
timeout 240 wineboot --init >"$prefix/wineboot.log" 2>&1 || {
    tail -20 "$prefix/wineboot.log"
    fail "wineboot could not set up a Wine prefix in $prefix (see above)"
}
# No display in CI: windows go to Wine's null graphics driver, which needs none.
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 ||
    fail "could not select Wine's null graphics driver"
# The desktop process that wineboot started keeps the driver it found; start afresh.
wineserver -w
booted=$(now)
echo "wine: $(wine --version), prefix ready in $(elapsed "$started" "$booted") s"

status=0
timeout 120 wine "$exe" || status=$?
finished=$(now)
echo "wine: driver ran in $(elapsed "$booted" "$finished") s (total $(elapsed "$started" "$finished") s)"
[ "$status" -eq 0 ] || fail "the Win32 driver under Wine exited with $status"
