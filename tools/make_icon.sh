#!/bin/sh
# Regenerates host/win32/kelvora.ico from tools/icon/kelvora_icon.svg (run after editing the SVG;
# the .ico is committed so that builds need neither this tool nor Qt for Windows).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -std=c++20 -fPIC -o "$work/make_icon" "$root/tools/icon/make_icon.cpp" \
    $(pkg-config --cflags --libs Qt6Svg Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/make_icon" "$root/tools/icon/kelvora_icon.svg" \
    "$root/host/win32/kelvora.ico"
echo "wrote $root/host/win32/kelvora.ico"
