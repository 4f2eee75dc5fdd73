#!/usr/bin/env bash
# Runs the database's own SQL checks on a fresh copy of the installed template.
set -euo pipefail
if [ -z "${ZK_TEST_PGHOST:-}" ]; then
    echo "no test cluster: run the tests through scripts/test.sh"
    exit 0
fi
db="zk_sqlcheck_$$"
psql=(psql -X -q -h "$ZK_TEST_PGHOST" -p "$ZK_TEST_PGPORT" -U postgres)
"${psql[@]}" -d postgres -c "CREATE DATABASE $db TEMPLATE zk_template"
# A copy does not take over the template's database privileges; lock it down as the install does.
"${psql[@]}" -d postgres -c "REVOKE ALL ON DATABASE $db FROM PUBLIC" \
    -c "GRANT CONNECT ON DATABASE $db TO zk_staff, zk_technical, zk_management"
trap '"${psql[@]}" -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)"' EXIT
"${psql[@]}" -v ON_ERROR_STOP=1 -d "$db" -f "$1"
