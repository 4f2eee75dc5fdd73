#!/usr/bin/env bash
# Configures and builds into build/ (or $ZK_BUILD_DIR).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZK_BUILD_DIR:-$here/build}
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${ZK_BUILD_TYPE:-RelWithDebInfo}
fi
cmake --build "$build" -j "$(nproc)"
