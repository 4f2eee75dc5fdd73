#!/usr/bin/env bash
# Runs the fuzz target for a bounded time on a corpus seeded with real datagrams.
#   run-fuzz.sh FUZZER CORPUS_DIR [SECONDS]
# The fuzz target exists only in the sanitizer build (scripts/test.sh builds it); without it this
# fails, unless ZK_ALLOW_SKIP=1 asks for a skip (exit 77, which ctest reports as skipped).
set -euo pipefail
fuzzer=$1 corpus=$2 seconds=${3:-30}
if [ ! -x "$fuzzer" ]; then
    echo "fuzz target $fuzzer not found: it is built by the sanitizer build (clang and libFuzzer)" >&2
    [ "${ZK_ALLOW_SKIP:-}" = 1 ] && exit 77
    exit 1
fi
mkdir -p "$corpus"
for seed in 'v01.pinganswer' 'v01.restarting' 'v01.RetInfo=hello' 'v01.RetGetextendedinfo=a/b/c/d' \
    'v01.RetTasksList=a.exe/b.exe' 'v01.auth_gostate0' 'v01.RetGetHardware=CPU:x'; do
    printf '%s' "$seed" >"$corpus/$(printf '%s' "$seed" | md5sum | cut -c1-8)"
done
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! "$fuzzer" -max_total_time="$seconds" -max_len=9000 -print_final_stats=1 "$corpus" >"$log" 2>&1; then
    cat "$log"
    exit 1
fi
tail -n 15 "$log"
