#!/usr/bin/env bash
# Runs one file of SQL checks on a fresh copy of the installed template.
#   run-sql-check.sh FILE
# Without the test command's cluster or without psql this fails, unless ZK_ALLOW_SKIP=1 asks
# for a skip (exit 77, which ctest reports as skipped).
set -euo pipefail
cannot_run() {
    echo "$1" >&2
    [ "${ZK_ALLOW_SKIP:-}" = 1 ] && exit 77
    exit 1
}
if [ -z "${ZK_TEST_PGHOST:-}" ] || [ -z "${ZK_TEST_PGPORT:-}" ]; then
    cannot_run "no test cluster: run the tests through scripts/test.sh"
fi
command -v psql >/dev/null || cannot_run "psql not found: install postgresql-client (scripts/deps.sh)"

db="zk_sqlcheck_$$"
psql=(psql -X -q -h "$ZK_TEST_PGHOST" -p "$ZK_TEST_PGPORT" -U postgres)
"${psql[@]}" -d postgres -c "CREATE DATABASE $db TEMPLATE zk_template"
# A copy does not take over the template's database privileges; lock it down as the install does.
"${psql[@]}" -d postgres -c "REVOKE ALL ON DATABASE $db FROM PUBLIC" \
    -c "GRANT CONNECT ON DATABASE $db TO zk_staff, zk_technical, zk_management"
trap '"${psql[@]}" -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)"' EXIT
"${psql[@]}" -v ON_ERROR_STOP=1 -d "$db" -f "$1"
