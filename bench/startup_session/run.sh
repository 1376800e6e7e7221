#!/bin/sh
# Builds the start-up-with-session benchmark in release mode and runs it (offscreen platform; the
# program provides its own D-Bus session and keyring).
#   bench/startup_session/run.sh [BUILD_DIR] [RUNS]     (defaults: build/release, 15)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
runs=${2:-15}

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" --target bench_startup_session kelvora kelvora-devserver
QT_QPA_PLATFORM=offscreen "$build/bin/bench_startup_session" --runs "$runs"
