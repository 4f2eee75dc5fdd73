#!/usr/bin/env bash
# Builds and runs the benchmarks against a throw-away PostgreSQL cluster; prints their figures.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
"$here/scripts/build.sh"
build=${ZK_BUILD_DIR:-$here/build}
source "$here/scripts/test-cluster.sh"
zk_start_test_cluster "$here" "$build/stage"
"$build/bench/zkbench" "$@"
