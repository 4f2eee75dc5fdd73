#!/usr/bin/env bash
# Makes the Debian packages (zelkar-desk, zelkar-club-computer, zelkar-gateway, zelkar-printfeed,
# zelkar-tools) into ${ZK_PACKAGE_DIR:-build/packages} and checks them with lintian. The build is
# one of its own (build-package/, or $ZK_PACKAGE_BUILD_DIR), configured for the prefix /usr,
# since the programs keep the paths they are built for; ccache serves what build/ compiled.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
out=${ZK_PACKAGE_DIR:-$here/build/packages}
build=${ZK_PACKAGE_BUILD_DIR:-$here/build-package}

# Only what the packages hold is built: no tests, no benchmarks.
ZK_BUILD_DIR=$build ZK_BUILD_TARGETS="ZKServer zkinstall zk_install_script zk_language zk_help \
zkcl zkcl-home-reset zkcl_sounds zklock zkgate zkprintfeed ZKresource zkauto zkkill zkclientsim \
zk_man_pages zk_package_changelog" \
    "$here/scripts/build.sh" -DCMAKE_INSTALL_PREFIX=/usr -DZK_BENCHMARKS=OFF \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON

mkdir -p "$out"
rm -f "$out"/zelkar-*.deb
(cd "$build" && cpack -G DEB -B "$build/cpack" >"$build/cpack.log") ||
    { cat "$build/cpack.log" >&2; exit 1; }
mv "$build"/cpack/zelkar-*.deb "$out/"

# A native package of our own: these tags say only that it is not in Debian's archive.
lintian --fail-on error,warning --suppress-tags \
    no-manual-page,initial-upload-closes-no-bugs,changelog-distribution-does-not-match-changes-file \
    "$out"/zelkar-*.deb
for deb in "$out"/zelkar-*.deb; do
    printf '%-48s %8s KiB\n' "$(basename "$deb")" $(( $(stat -c %s "$deb") / 1024 ))
done
