#!/usr/bin/env bash
# Builds the fuzz target with clang (when clang is there) and runs it for a bounded time.
set -euo pipefail
src=$1 build=$2 seconds=${3:-30}
if ! command -v clang++ >/dev/null; then
    echo "clang++ not found: the fuzz target is not built"
    exit 0
fi
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$src" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" >/dev/null
mkdir -p "$build/corpus"
for seed in 'v01.pinganswer' 'v01.restarting' 'v01.RetInfo=hello' 'v01.RetGetextendedinfo=a/b/c/d' \
    'v01.RetTasksList=a.exe/b.exe' 'v01.auth_gostate0' 'v01.RetGetHardware=CPU:x'; do
    printf '%s' "$seed" >"$build/corpus/$(printf '%s' "$seed" | md5sum | cut -c1-8)"
done
ASAN_OPTIONS=detect_leaks=0 "$build/fuzz_dispatch" -max_total_time="$seconds" -max_len=9000 \
    -print_final_stats=1 "$build/corpus" 2>&1 | tail -n 15
