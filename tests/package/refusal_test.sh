#!/bin/bash
# The installed-package tests refuse to run where they would destroy a station: with a
# callbook registered or users' states kept they name what the purge would take, and
# outside a testbed they run only when told. Each case runs in a mount namespace of its
# own, over empty or fixture /var/lib/samapi and /var/lib/brevix, so this machine's own
# are never in reach.
#   refusal_test.sh SOURCE_DIR      exit 77: skipped
set -euo pipefail
SRC=$(cd "${1:?usage: refusal_test.sh SOURCE_DIR}" && pwd)

[ "$(id -u)" -eq 0 ] || { echo "SKIP: mount namespaces need root"; exit 77; }
unshare --mount true 2>/dev/null || { echo "SKIP: no mount namespace here"; exit 77; }
S=$(mktemp -d /tmp/brevix-refusal.XXXXXX)
trap 'rm -rf "$S"' EXIT
failures=0

# run_case NAME FIXTURE SCRIPT [VAR=VALUE...]: SCRIPT in a namespace where /var/lib/samapi
# and /var/lib/brevix are FIXTURE's (a directory holding samapi/ and brevix/); its output
# in $S/NAME.out, its exit status in $S/NAME.status.
run_case() {
  local name=$1 fixture=$2 script=$3
  shift 3
  mkdir -p "$fixture/samapi" "$fixture/brevix"
  # A fixture that was not mounted would leave the machine's own in place: the script
  # only runs once both are seen mounted.
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin PACKAGE_TEST_LOCK="$S/lock" "$@" unshare --mount --propagation private bash -c '
    set -e
    mkdir -p /var/lib/samapi /var/lib/brevix
    mount --bind "$1/samapi" /var/lib/samapi
    mount --bind "$1/brevix" /var/lib/brevix
    mountpoint -q /var/lib/samapi && mountpoint -q /var/lib/brevix || exit 99
    [ ! -e /etc/samapi.conf ] || mount --bind /dev/null /etc/samapi.conf
    exec timeout 60 "${@:2}"' run "$fixture" "$script" "$SRC" >"$S/$name.out" 2>&1 || echo $? >"$S/$name.status"
  [ -e "$S/$name.status" ] || echo 0 >"$S/$name.status"
}
expect_refusal() {  # expect_refusal NAME TEXT...
  local name=$1 text
  shift
  if [ "$(cat "$S/$name.status")" != 77 ]; then
    echo "FAIL: $name: exit status $(cat "$S/$name.status"), expected 77 (refused)"
    cat "$S/$name.out"
    failures=$((failures + 1))
    return
  fi
  for text; do
    if ! grep -qF -- "$text" "$S/$name.out"; then
      echo "FAIL: $name: no \"$text\" in:"
      cat "$S/$name.out"
      failures=$((failures + 1))
      return
    fi
  done
  echo "ok: $name"
}

# A station: a callbook registered and built, users' states of the BBS and of the nodes.
station=$S/station
mkdir -p "$station/samapi" "$station/brevix/sam" "$station/brevix/state" "$station/brevix/session/state"
echo "153 /var/lib/brevix/sam" >"$station/samapi/samapi.conf"
: >"$station/brevix/sam/samdb1.dat"
touch "$station/brevix/state/K6TEN" "$station/brevix/state/W6XYZ" "$station/brevix/session/state/N0CALL-3"
: >"$station/brevix/session/INF.SYS"

# A fresh machine: nothing of a station, but no testbed either.
bare=$S/bare
mkdir -p "$bare"

for script in tests/package/installed_package.sh tests/package/package_build.sh; do
  name=$(basename "$script" .sh)
  run_case "$name-station" "$station" "$SRC/$script" BREVIX_TEST_MAY_PURGE=yes
  expect_refusal "$name-station" "refused: this machine holds a station's data" \
    "the callbook /var/lib/brevix/sam registered under id 153 in /var/lib/samapi/samapi.conf" \
    "the callbook in /var/lib/brevix/sam" "2 users' dialogue states in /var/lib/brevix/state" \
    "1 users' dialogue states in /var/lib/brevix/session/state"
  run_case "$name-testbed-station" "$station" "$SRC/$script" AUTOPKGTEST_TMP=/tmp
  expect_refusal "$name-testbed-station" "the callbook /var/lib/brevix/sam registered under id 153"
  run_case "$name-untold" "$bare" "$SRC/$script"
  expect_refusal "$name-untold" "it runs in an autopkgtest testbed, or where BREVIX_TEST_MAY_PURGE=yes"
done
# What the refusal protects is untouched.
[ -f "$station/brevix/state/K6TEN" ] && [ -s "$station/samapi/samapi.conf" ] ||
  { echo "FAIL: the station's files changed"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] || exit 1
echo "ok: every refusal names what the purge would destroy"
