#!/usr/bin/env bash
# Builds and runs the benchmarks against a throw-away PostgreSQL cluster and prints their figures;
# then plays a club day of three minutes (100 computers, the desk killed four times, PostgreSQL
# restarted once) on a cluster of its own and prints the ledger's table. Either failing check
# makes the command fail. Last, as root, scripts/package-proof.sh makes the Debian packages and
# tries each in a clean Debian 12 root.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
"$here/scripts/build.sh"
build=${ZK_BUILD_DIR:-$here/build}
source "$here/scripts/test-cluster.sh"
zk_start_test_cluster "$here" "$build/stage"
"$build/bench/zkbench" "$@"
"$build/bench/zkclubday" --computers 100 --seconds 180 --kills 4
if [ "$(id -u)" -eq 0 ]; then
    "$here/scripts/package-proof.sh"
else
    echo "The packages' proof needs root: sudo $here/scripts/package-proof.sh" >&2
fi
