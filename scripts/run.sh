#!/usr/bin/env bash
# Installs what is missing, builds and starts ZKServer.
# With ZK_SERVER unset, the club database lives in a private PostgreSQL cluster of this user's,
# created, installed and given its first logins on the first run; later runs reuse it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
# Only what this command runs or offers: the server with its data, the installer, the password
# tool the demo club uses, and the simulated computers and the club client it points to.
ZK_BUILD_TARGETS="ZKServer zkinstall zkpasswd zk_install_script zk_language zk_help ZKresource zkclientsim zkcl" \
    "$here/scripts/build.sh"
build=${ZK_BUILD_DIR:-$here/build}
stage=$build/stage

ask_password() {  # ask_password LOGIN VARIABLE
    local login=$1 var=$2 first second
    if [ -n "${!var:-}" ]; then
        printf '%s' "${!var}"
        return
    fi
    if [ ! -t 0 ]; then
        echo "Set $var to the password of the first '$login' login (no terminal to ask on)." >&2
        exit 1
    fi
    while true; do
        read -r -s -p "Password for the new '$login' login: " first </dev/tty; echo >&2
        read -r -s -p "Repeat it: " second </dev/tty; echo >&2
        if [ -z "$first" ]; then
            echo "The password must not be empty." >&2
        elif [ "$first" != "$second" ]; then
            echo "The two passwords differ; once more." >&2
        else
            printf '%s' "$first"
            return
        fi
    done
}

if [ -z "${ZK_SERVER:-}" ]; then
    # A cluster under /root would be out of reach of the postgres user it runs as.
    if [ "$(id -u)" -eq 0 ]; then
        data=/var/lib/zelkar3
    else
        data=${XDG_DATA_HOME:-$HOME/.local/share}/Zelkar3
    fi
    mkdir -p "$data"
    [ -s "$data/pgport" ] || "$here/scripts/free-port.sh" >"$data/pgport"
    port=$(cat "$data/pgport")
    cluster=$data/pgcluster
    "$here/scripts/pg-cluster.sh" start "$cluster" "$port"
    psql=(psql -X -q -v ON_ERROR_STOP=1 -h "$cluster/socket" -p "$port" -U postgres)

    if [ -z "$("${psql[@]}" -d postgres -tAc "SELECT 1 FROM pg_database WHERE datname = 'Zelkar'")" ]; then
        echo "Installing the club database 'Zelkar'..."
        ZK_DATABASE=Zelkar "$stage/zkinstall" postgres null "$stage/zelkar-install.zks" "$cluster/socket:$port"
        sha256sum <"$stage/zelkar-install.zks" >"$data/installed-script.sha256"
    elif ! sha256sum <"$stage/zelkar-install.zks" | cmp -s - "$data/installed-script.sha256"; then
        echo "Upgrading the club database 'Zelkar' to this build..."
        if ! ZK_DATABASE=Zelkar "$stage/zkinstall" postgres null "$stage/zelkar-install.zks" "$cluster/socket:$port"; then
            echo "The upgrade failed and changed nothing of the failed part; back the database up and install it anew." >&2
            exit 1
        fi
        sha256sum <"$stage/zelkar-install.zks" >"$data/installed-script.sha256"
    fi
    if [ "$("${psql[@]}" -d Zelkar -tAc "SELECT count(*) FROM users WHERE isdelete = 0")" = 0 ]; then
        echo "The club needs its first two logins: 'manager' (management) and 'operator' (staff)."
        manager_pw=$(ask_password manager ZK_MANAGER_PASSWORD)
        operator_pw=$(ask_password operator ZK_OPERATOR_PASSWORD)
        "${psql[@]}" -d Zelkar -v mpw="$manager_pw" -v opw="$operator_pw" >/dev/null <<'SQL'
SELECT zk_bootstrap_login('manager', 'Bosses', :'mpw');
SELECT zk_bootstrap_login('operator', 'Operators', :'opw');
SQL
        unset manager_pw operator_pw
        demo=${ZK_DEMO_CLUB:-}
        if [ -z "$demo" ] && [ -t 0 ]; then
            read -r -p "Install a demo club (ten computers on 127.0.0.2-11, tariffs, goods)? [y/N] " demo </dev/tty
        fi
        case "$demo" in
        [yY1]*)
            "${psql[@]}" -d Zelkar -f "$here/database/seed/demo.sql"
            demo_pw=$(ask_password "demo (customer account)" ZK_DEMO_ACCOUNT_PASSWORD)
            demo_hash=$(printf '%s\n' "$demo_pw" | "$stage/zkpasswd")
            unset demo_pw
            "${psql[@]}" -d Zelkar -v hash="$demo_hash" >/dev/null <<'SQL'
UPDATE accounts SET password = :'hash' WHERE name = 'demo';
SQL
            echo "Demo club installed. Start the simulated computers beside the server with:"
            echo "  $stage/zkclientsim --count 10"
            echo "(in it, 'logon 1 demo PASSWORD' logs the demo customer on at computer 1 once"
            echo " the operator allows a logon there with Ctrl+A)"
            ;;
        esac
    fi
    echo "Database server: 127.0.0.1:$port (log on with the server field 127.0.0.1)"
    # The logon dialog's default server "127.0.0.1" takes its port from PGPORT.
    export PGPORT=$port
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display: start ZKServer from a desktop session (or under xvfb-run)." >&2
    exit 1
fi
cd "$stage"
exec ./ZKServer
