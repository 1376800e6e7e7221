#!/bin/sh
# Builds the start-up benchmark in release mode and runs it on the offscreen platform and, where
# xvfb-run exists, on a virtual X server.
#   bench/startup/run.sh [BUILD_DIR] [RUNS]     (defaults: build/release, 15)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
runs=${2:-15}

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVORA_BUILD_SERVER=OFF
fi
cmake --build "$build" --target bench_startup kelvora bench_bare_window

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export KELVORA_DATA_DIR="$data"

echo "== offscreen platform"
QT_QPA_PLATFORM=offscreen "$build/bin/bench_startup" --runs "$runs" \
    "$build/bin/kelvora" "$build/bin/bench_bare_window"

if command -v xvfb-run >/dev/null; then
    echo "== X11 (xvfb-run)"
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bin/bench_startup" \
        --runs "$runs" "$build/bin/kelvora" "$build/bin/bench_bare_window"
else
    echo "== X11 skipped: xvfb-run not installed"
fi
