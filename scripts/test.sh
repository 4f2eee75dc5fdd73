#!/usr/bin/env bash
# Installs what is missing and runs every test in two passes, each with a throw-away PostgreSQL
# cluster that is always stopped again:
#   1. the normal build, in build/ (or $ZK_BUILD_DIR);
#   2. the sanitizer build, in build-asan/ (or $ZK_ASAN_BUILD_DIR, by default $ZK_BUILD_DIR-asan):
#      clang with AddressSanitizer and UndefinedBehaviorSanitizer, and the datagram fuzzer.
# Both treat compiler warnings as errors. The first failing pass ends the run.
#   test.sh [--quick | --sanitizers] [CTEST ARGS...]
# --quick runs only the first pass, --sanitizers only the second; the other arguments go to ctest
# (for example -R tst_club).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
passes=(normal sanitizers)
case "${1:-}" in
--quick) passes=(normal); shift ;;
--sanitizers) passes=(sanitizers); shift ;;
esac

"$here/scripts/deps.sh"
normal_build=${ZK_BUILD_DIR:-$here/build}
asan_build=${ZK_ASAN_BUILD_DIR:-$normal_build-asan}

run_pass() {  # run_pass BUILD_DIR CTEST_ARGS...
    local build=$1
    shift
    (
        # The sanitized installer that prepares the template runs with the tests' settings.
        if [ -f "$build/sanitizer.env" ]; then
            set -a
            source "$build/sanitizer.env"
            set +a
        fi
        # Every database test copies the template this sets up.
        source "$here/scripts/test-cluster.sh"
        zk_start_test_cluster "$here" "$build/stage"
        cd "$build"
        ctest --output-on-failure -j "$(nproc)" "$@"
    )
}

for pass in "${passes[@]}"; do
    echo "== $pass pass"
    case $pass in
    normal)
        ZK_BUILD_DIR=$normal_build "$here/scripts/build.sh" -DZK_WERROR=ON
        run_pass "$normal_build" "$@"
        ;;
    sanitizers)
        ZK_BUILD_DIR=$asan_build ZK_BUILD_TYPE=Sanitize "$here/scripts/build.sh" \
            -DCMAKE_CXX_COMPILER=clang++ -DZK_SANITIZE=ON -DZK_BENCHMARKS=OFF -DZK_WERROR=ON
        run_pass "$asan_build" "$@"
        ;;
    esac
done
