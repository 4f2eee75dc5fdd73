#!/usr/bin/env bash
# Configures and builds into build/ (or $ZK_BUILD_DIR). Arguments are CMake settings for the
# configure step (e.g. -DZK_WERROR=ON); with none, a folder configured before is only built.
# ZK_BUILD_TARGETS names the targets to build (all of them when unset).
# Compiles go through ccache when it is installed. Its cache lives outside the clone (ccache's
# own folder, or $CCACHE_DIR) and is keyed on paths relative to the clone, so a fresh clone on a
# machine that built the project before compiles only what changed; without a cache, or on a new
# machine, the build is simply cold.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZK_BUILD_DIR:-$here/build}
launcher=()
if command -v ccache >/dev/null; then
    ccache --max-size=8G >/dev/null
    # The settings go into the build files, so that a later plain "ninja" keys the cache alike.
    launcher=("-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=$here;CCACHE_NOHASHDIR=true;ccache")
fi
if [ ! -f "$build/build.ninja" ] || [ $# -gt 0 ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ZK_BUILD_TYPE:-RelWithDebInfo}" \
        "${launcher[@]}" "$@" >/dev/null
fi
targets=()
for t in ${ZK_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
