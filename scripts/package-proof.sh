#!/usr/bin/env bash
# Proves the Debian packages on a machine that has never seen the repository: makes them
# (scripts/package.sh), makes a clean Debian 12 root from the Debian mirror with mmdebstrap,
# installs each package into it with apt-get (the club computer's questions answered by a
# preseed, as for 20 machines at once), runs there what runs without a display, network peers or
# a club database, then removes and purges each package and shows that nothing of it is left:
# no file that dpkg listed for it, nothing its maintainer scripts made. Prints each package's
# size and the time of the whole run. Needs root; scripts/bench.sh runs it at its end.
# --made tries the packages already in the package folder instead of making them.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
started=$(date +%s)
mirror=${ZK_DEBIAN_MIRROR:-http://deb.debian.org}
out=${ZK_PACKAGE_DIR:-$here/build/packages}
export ZK_PACKAGE_DIR=$out

if [ "${1:-}" != --made ]; then
    "$here/scripts/package.sh"
fi

work=$(mktemp -d /var/tmp/zelkar-proof.XXXXXX)
root=$work/root
mounted=()
cleanup() {
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT

echo "== A clean Debian 12 root from $mirror"
mmdebstrap --quiet --variant=apt --include=ca-certificates bookworm "$root" \
    "deb $mirror/debian bookworm main" \
    "deb $mirror/debian bookworm-updates main" \
    "deb $mirror/debian-security bookworm-security main"
for fs in proc sys dev dev/pts; do
    mount --bind "/$fs" "$root/$fs"
    mounted+=("$root/$fs")
done
# No service starts in the root: there is no systemd running in it (the maintainer scripts look
# for /run/systemd/system), and this says the same to anything that asks invoke-rc.d.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"; }

# mmdebstrap leaves no package lists behind.
in_root apt-get update -q >"$work/update.log" 2>&1 || { cat "$work/update.log"; exit 1; }

# The club computer's answers, as a club preseeds them for all its computers.
in_root debconf-set-selections <<'PRESEED'
zelkar-club-computer zelkar-club-computer/server-address string 192.168.77.1
zelkar-club-computer zelkar-club-computer/club-key password
PRESEED

mkdir -p "$root/var/tmp/debs"
cp "$out"/zelkar-*.deb "$root/var/tmp/debs/"
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

for deb in "$out"/zelkar-*.deb; do
    package=$(dpkg-deb -f "$deb" Package)
    echo "== $package"
    in_root apt-get install -y -q --no-install-recommends "/var/tmp/debs/$(basename "$deb")" \
        >"$work/$package.install.log" 2>&1 || { cat "$work/$package.install.log"; fail "$package: install"; continue; }
    in_root dpkg -L "$package" | sort >"$work/$package.files"
    echo "installed: $(wc -l <"$work/$package.files") paths"

    case $package in
    zelkar-club-computer)
        in_root env QT_QPA_PLATFORM=offscreen zkcl --version || fail "zkcl --version"
        grep -q '^address=192.168.77.1$' "$root/etc/zelkar/zkcl.conf" ||
            fail "the preseeded server address is not in /etc/zelkar/zkcl.conf"
        mode=$(in_root stat -c '%a %U %G' /etc/zelkar/zkcl.conf)
        [ "$mode" = "640 root zelkar-client" ] || fail "/etc/zelkar/zkcl.conf: $mode"
        [ -L "$root/etc/systemd/system/graphical.target.wants/zkcl.service" ] ||
            fail "zkcl.service is not enabled"
        in_root getent passwd club >/dev/null || fail "no customer user club"
        ;;
    zelkar-gateway)
        in_root zkgate --check || fail "zkgate --check on the installed settings"
        printf 'ServerAddress=desk\n' >"$root/var/tmp/bad.conf"
        if in_root zkgate --check --config /var/tmp/bad.conf; then
            fail "zkgate --check took a server that is no address"
        fi
        [ "$(in_root stat -c %a /etc/zelkar/zkgate.conf)" = 600 ] || fail "zkgate.conf is readable by others"
        [ -L "$root/etc/systemd/system/multi-user.target.wants/zkgate.service" ] ||
            fail "zkgate.service is not enabled"
        ;;
    zelkar-printfeed)
        in_root zkprintfeed --help >/dev/null || fail "zkprintfeed --help"
        in_root getent passwd zkprintfeed >/dev/null || fail "no user zkprintfeed"
        ;;
    zelkar-tools)
        in_root zkclientsim --help >/dev/null || fail "zkclientsim --help"
        ;;
    zelkar-desk)
        desk=$(sed -n 's/^exec \(.*\) "\$@"$/\1/p' "$root/usr/bin/ZKServer")
        in_root test -x "$desk" || fail "no desk program behind /usr/bin/ZKServer"
        in_root test -s /usr/share/zelkar/zelkar-install.zks || fail "no install script"
        # ---- The desk's unattended first set-up goes here: install postgresql into the root,
        # ---- run the set-up command with a file of answers against it, and log on headless
        # ---- (QT_QPA_PLATFORM=offscreen) far enough to load the demo club. Not built yet.
        ;;
    esac

    in_root apt-get remove -y -q "$package" >>"$work/$package.install.log" 2>&1 || fail "$package: remove"
    # apt no longer knows a removed package of a local file that left no settings; dpkg does.
    in_root dpkg --purge "$package" >>"$work/$package.install.log" 2>&1 || fail "$package: purge"
    # Every file dpkg listed is gone; a folder is left only when another package owns it too.
    left=0
    while read -r path; do
        if [ -e "$root$path" ] || [ -L "$root$path" ]; then
            if [ -d "$root$path" ] && [ ! -L "$root$path" ] && in_root dpkg -S "$path" >/dev/null 2>&1; then
                continue
            fi
            echo "left: $path"
            left=1
        fi
    done <"$work/$package.files"
    [ $left -eq 0 ] || fail "$package left files behind"
    echo "purged: nothing of its $(wc -l <"$work/$package.files") paths is left"
done

rm -rf "$root/var/tmp/debs" "$root/var/tmp/bad.conf"
# Nor anything the maintainer scripts made (the users stay, as Debian keeps them, and so does the
# customer user's home).
echo "== What is left of Zelkar in the root"
stray=$(cd "$root" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./home \) -prune -o \
    \( -iname '*zelkar*' -o -name 'zkcl*' -o -name 'zkgate*' -o -name '*zkprintfeed*' -o -name 'ZK*' \) -print)
if [ -n "$stray" ]; then
    echo "$stray"
    fail "files of Zelkar are left in the root"
else
    echo "nothing"
fi

echo "== Packages"
for deb in "$out"/zelkar-*.deb; do
    printf '%-48s %8s KiB, %8s KiB installed\n' "$(basename "$deb")" \
        $(( $(stat -c %s "$deb") / 1024 )) "$(dpkg-deb -f "$deb" Installed-Size)"
done
echo "The whole run took $(( $(date +%s) - started )) s."
exit $failed
