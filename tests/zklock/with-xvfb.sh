#!/usr/bin/env bash
# Runs a command against a virtual X display of its own and stops the display afterwards:
#   with-xvfb.sh COMMAND [ARG...]
# The X server picks the first free display number itself, so runs side by side never collide.
# The command sees a plain X11 session: DISPLAY is set, the Wayland variables are not.
set -euo pipefail
if ! command -v Xvfb >/dev/null; then
    echo "Xvfb not found: scripts/deps.sh installs it (package xvfb)" >&2
    exit 1
fi

scratch=$(mktemp -d)
xvfb=
cleanup() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

mkfifo "$scratch/display"
# -noreset: the server would otherwise start over whenever its last client leaves, and refuse
# the next one for a moment.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 640x480x24 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb=$!
# The server writes its display number once it takes clients; end of file means it did not start.
display=
read -r display <"$scratch/display" || true
if [ -z "$display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
fi

env -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE DISPLAY=":$display" "$@"
