# Sourced by the test and benchmark commands: starts a throw-away PostgreSQL cluster, installs
# the template database zk_template with the real installer and creates one login of each group.
# Sets ZK_TEST_PGHOST, ZK_TEST_PGPORT and ZK_TEST_PASSWORD; stops and removes it all on exit.
zk_start_test_cluster() {
    local here=$1 stage=$2
    zk_test_dir=$(mktemp -d /tmp/zelkar-test.XXXXXX)
    # Expanded now: `here` is gone by the time the shell exits.
    trap "$(printf '%q ' "$here/scripts/pg-cluster.sh" stop "$zk_test_dir"); rm -rf $(printf '%q' "$zk_test_dir")" EXIT
    local port
    port=$("$here/scripts/free-port.sh")
    "$here/scripts/pg-cluster.sh" start "$zk_test_dir" "$port" throwaway
    export ZK_TEST_PGHOST=$zk_test_dir/socket ZK_TEST_PGPORT=$port
    ZK_TEST_PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
    export ZK_TEST_PASSWORD

    local psql=(psql -X -q -v ON_ERROR_STOP=1 -h "$ZK_TEST_PGHOST" -p "$port" -U postgres)
    "${psql[@]}" -d postgres -c 'CREATE DATABASE zk_template'
    ZK_DATABASE=zk_template "$stage/zkinstall" postgres null "$stage/zelkar-install.zks" "$ZK_TEST_PGHOST:$port"
    "${psql[@]}" -d zk_template -v pw="$ZK_TEST_PASSWORD" <<'SQL'
SELECT zk_bootstrap_login('t_staff', 'Operators', :'pw');
SELECT zk_bootstrap_login('t_tech', 'Admins', :'pw');
SELECT zk_bootstrap_login('t_boss', 'Bosses', :'pw');
SQL
}
