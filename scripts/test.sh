#!/usr/bin/env bash
# Installs what is missing, builds, starts a throw-away PostgreSQL cluster, runs every test and
# always stops the cluster again.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
"$here/scripts/build.sh"
build=${ZK_BUILD_DIR:-$here/build}
stage=$build/stage

dir=$(mktemp -d /tmp/zelkar-test.XXXXXX)
cleanup() {
    "$here/scripts/pg-cluster.sh" stop "$dir"
    rm -rf "$dir"
}
trap cleanup EXIT

port=$("$here/scripts/free-port.sh")
"$here/scripts/pg-cluster.sh" start "$dir" "$port"
export ZK_TEST_PGHOST=$dir/socket ZK_TEST_PGPORT=$port
ZK_TEST_PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
export ZK_TEST_PASSWORD

# Every database test copies this template: the real install script, run by the real installer,
# plus one login of each group.
psql=(psql -X -q -v ON_ERROR_STOP=1 -h "$ZK_TEST_PGHOST" -p "$port" -U postgres)
"${psql[@]}" -d postgres -c 'CREATE DATABASE zk_template'
ZK_DATABASE=zk_template "$stage/zkinstall" postgres null "$stage/zelkar-install.zks" "$ZK_TEST_PGHOST:$port"
"${psql[@]}" -d zk_template -v pw="$ZK_TEST_PASSWORD" <<'SQL'
SELECT zk_bootstrap_login('t_staff', 'Operators', :'pw');
SELECT zk_bootstrap_login('t_tech', 'Admins', :'pw');
SELECT zk_bootstrap_login('t_boss', 'Bosses', :'pw');
SQL

cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
