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

# Prints the slowest ten tests of a pass from ctest's own record of the run.
slowest_tests() {  # slowest_tests BUILD_DIR
    local log=$1/Testing/Temporary/LastTest.log
    [ -f "$log" ] || return 0
    echo "-- slowest tests:"
    awk '/^[0-9]+\/[0-9]+ Testing: /{name=$3} /^Test time = /{printf "%8.1f s  %s\n", $4, name}' "$log" |
        sort -rn | head -10
}

run_pass() {  # run_pass BUILD_DIR CTEST_ARGS...
    local build=$1 status
    shift
    # A pass that never reached ctest must not print the last pass's slowest tests.
    rm -f "$build/Testing/Temporary/LastTest.log"
    set +e
    (
        set -e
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
        # Most tests wait on the database, a display or the network rather than compute.
        ctest --output-on-failure -j "$(($(nproc) * 2))" "$@"
    )
    status=$?
    set -e
    slowest_tests "$build"
    return $status
}

timed() {  # timed WHAT COMMAND...: runs it and prints how long it took
    local what=$1 start=$SECONDS
    shift
    "$@"
    echo "-- $what took $((SECONDS - start)) s"
}

# Tests labelled "once" exercise no compiled code of ours (SQL checks, the format check): the
# sanitizer pass leaves them to the first.
once=(-LE once)
[ ${#passes[@]} -eq 1 ] && [ "${passes[0]}" = sanitizers ] && once=()
started=$SECONDS
for pass in "${passes[@]}"; do
    echo "== $pass pass"
    case $pass in
    normal)
        ZK_BUILD_DIR=$normal_build timed "the normal build" "$here/scripts/build.sh" -DZK_WERROR=ON
        timed "the normal pass's tests" run_pass "$normal_build" "$@"
        ;;
    sanitizers)
        ZK_BUILD_DIR=$asan_build ZK_BUILD_TYPE=Sanitize timed "the sanitizer build" \
            "$here/scripts/build.sh" \
            -DCMAKE_CXX_COMPILER=clang++ -DZK_SANITIZE=ON -DZK_BENCHMARKS=OFF -DZK_WERROR=ON
        timed "the sanitizer pass's tests" run_pass "$asan_build" "${once[@]}" "$@"
        ;;
    esac
done
echo "-- the whole run took $((SECONDS - started)) s"
