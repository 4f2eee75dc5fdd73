#!/usr/bin/env bash
# A private PostgreSQL 15 cluster in a folder of our own.
#   pg-cluster.sh start DIR PORT [throwaway]   creates the cluster the first time, then starts it
#   pg-cluster.sh stop DIR
#   pg-cluster.sh restart DIR PORT [throwaway]   stops a running cluster and starts it again
# A throw-away cluster (tests, benchmarks) never flushes to disk: its data dies with it anyway,
# and the copies of the template that every test makes then cost no writes to wait for.
# The server listens on 127.0.0.1:PORT (password logins) and on a socket in DIR/socket, where the
# superuser "postgres" is trusted; the socket folder is closed to other users. PostgreSQL refuses
# to run as root, so under root the cluster belongs to the "postgres" user.
set -euo pipefail
bin=$(ls -d /usr/lib/postgresql/15/bin)
cmd=$1 dir=$2

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

case "$cmd" in
start)
    port=$3
    durability=()
    if [ "${4:-}" = throwaway ]; then
        durability=(-c fsync=off -c synchronous_commit=off -c full_page_writes=off)
    fi
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    if [ ! -f "$dir/data/PG_VERSION" ]; then
        as_owner "$bin/initdb" -D "$dir/data" -U postgres -E UTF8 --locale=C.UTF-8 \
            --auth-local=trust --auth-host=scram-sha-256 >"$dir/initdb.log"
        as_owner mkdir -p -m 700 "$dir/socket"
    fi
    if ! as_owner "$bin/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
        as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
            -o "-p $port -k $dir/socket -c listen_addresses=127.0.0.1 -c unix_socket_permissions=0700 ${durability[*]}" \
            start >/dev/null
    fi
    ;;
stop)
    if [ -f "$dir/data/PG_VERSION" ]; then
        as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    ;;
restart)
    "$0" stop "$dir"
    "$0" start "$dir" "$3" "${4:-}"
    ;;
*)
    echo "usage: $0 start DIR PORT [throwaway] | restart DIR PORT [throwaway] | stop DIR" >&2
    exit 2
    ;;
esac
