#!/usr/bin/env bash
# Configures and builds into build/ (or $ZK_BUILD_DIR). Arguments are CMake settings for the
# configure step (e.g. -DZK_WERROR=ON); with none, a folder configured before is only built.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZK_BUILD_DIR:-$here/build}
if [ ! -f "$build/build.ninja" ] || [ $# -gt 0 ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ZK_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
fi
cmake --build "$build" -j "$(nproc)"
