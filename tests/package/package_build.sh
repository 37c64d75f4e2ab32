#!/bin/bash
# The package built as docs/install.md builds it, from a copy of this tree and from a
# directory that is not the tree; lintian --pedantic on the source package, the
# .changes and every binary package (no error, no warning); then the package's own
# autopkgtest, which installs the built packages and tests them as a sysop gets them
# (tests/package/installed_package.sh), on this machine.
#   package_build.sh SOURCE_DIR      exit 77: skipped
set -euo pipefail
SRC=$(cd "${1:?usage: package_build.sh SOURCE_DIR}" && pwd)
GUIDE=$SRC/docs/install.md

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

# It purges the package found here and runs the installed-package test, which purges
# it again: only on a machine that may lose it.
. "$SRC/tests/package/throwaway_machine.sh"
require_throwaway_machine
[ "$(id -u)" -eq 0 ] || skip "it installs the package into the system: run it as root"
command -v xfbbd >/dev/null || apt-get install -y -q fbb >/dev/null 2>&1 || skip "Debian's fbb cannot be installed here"
for tool in dpkg-buildpackage dh lintian autopkgtest; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/ensure-packages installs what the tests need)"
done

# One run at a time on a machine: it installs into the system's paths. The
# installed-package test under autopkgtest knows the lock is held for it.
exec 9>"${PACKAGE_TEST_LOCK:-/run/lock/brevix-package-test.lock}"
flock 9

# The installed-package test would skip itself: say so before the build.
if [ -e /run/xfbbd.pid ] && kill -0 "$(cat /run/xfbbd.pid)" 2>/dev/null; then
  skip "/run/xfbbd.pid names a running xfbbd: the guide's steps would stop it"
fi

S=$(mktemp -d /tmp/brevix-package-build.XXXXXX)
chmod 755 "$S"
# The machine is left without the package, as it was found.
trap 'if dpkg-query -W brevix >/dev/null 2>&1; then dpkg -P brevix >/dev/null 2>&1; fi; rm -rf "$S"' EXIT
. "$SRC/tests/package/guide_steps.sh"

# The test starts from no package at all, as a new sysop does.
if dpkg-query -W brevix >/dev/null 2>&1; then
  echo "note: purging the brevix package found on this machine"
  dpkg -P brevix >/dev/null
fi

# The sysop's tree is a clone: its files, tracked or new, without any build.
copy_source_tree "$SRC" "$S/tree"
# The guide's tree is /usr/local/src/brevix; the machine is shared, so at most 8 jobs.
STEP_EDITS="s|/usr/local/src/brevix|$S/tree|g; s|scripts/package\$|scripts/package dist -j8|"
mkdir "$S/home"
echo "$S/home" >"$S/shell.cwd"
step package-build

dist=$S/tree/dist
changes=$(ls "$dist"/brevix_*.changes)
for file in "$dist"/brevix_*.dsc "$changes" "$dist"/brevix*.deb; do
  [ -e "$file" ] || fail "the guide's package-build made no $(basename "$file")"
  if ! lintian --pedantic --fail-on error,warning "$file" >"$S/lintian.log" 2>&1; then
    cat "$S/lintian.log"
    fail "lintian --pedantic finds errors or warnings in $(basename "$file")"
  fi
done
echo "ok: lintian --pedantic finds no error and no warning in the source and binary packages"

status=0
autopkgtest --env=BREVIX_DEBS="$dist" --env=PACKAGE_TEST_LOCK_HELD=1 --env=BREVIX_TEST_MAY_PURGE=yes \
  "$changes" -- null >"$S/autopkgtest.log" 2>&1 || status=$?
grep -E '^(ok|note|FAIL|SKIP)|^command1 ' "$S/autopkgtest.log" || true
# Exit status 2: the test skipped itself (exit 77), and its reason was printed above.
[ "$status" -ne 2 ] || skip "the installed-package test skipped itself"
[ "$status" -eq 0 ] || { tail -60 "$S/autopkgtest.log"; fail "autopkgtest exit status $status"; }
echo "ok: autopkgtest passes on the built packages"
