#!/usr/bin/env bash
# Installs the Debian packages the build, the server and the tests need, when they are missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache clang-format
    qt6-base-dev qt6-multimedia-dev libgl-dev
    libpq-dev postgresql-15 postgresql-client-15
    libsodium-dev libgcrypt20-dev libx11-dev libxcb1-dev libxslt1-dev
    libbenchmark-dev xvfb xdotool openbox xsltproc socat chromium nftables dbus-daemon
    systemd passwd util-linux
    clang libclang-rt-14-dev lld
    python3
    dpkg-dev lintian mmdebstrap
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/tmp/zelkar-deps.log 2>&1 ||
    { cat /tmp/zelkar-deps.log >&2; exit 1; }
