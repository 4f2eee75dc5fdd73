#!/usr/bin/env bash
# Installs what is missing, builds, starts a throw-away PostgreSQL cluster, runs every test and
# always stops the cluster again.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
"$here/scripts/build.sh"
build=${ZK_BUILD_DIR:-$here/build}

# Every database test copies the template this sets up.
source "$here/scripts/test-cluster.sh"
zk_start_test_cluster "$here" "$build/stage"

cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
