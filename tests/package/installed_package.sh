#!/bin/bash
# The package as a sysop gets it: built by the guide's own step, checked by lintian,
# installed with apt-get, and set up by running the marked command blocks of docs/install.md as they
# stand (the telnet port changed to a free one). Then the real BBS, running as the
# account the guide gives it, holds a user's dialogue through the installed PG entry;
# the refresh runs as its timer runs it, against a licence server on 127.0.0.1; the
# package is removed, installed again and purged, and what must stay or go is checked.
# The BBS's configuration and data (/etc/ax25/fbb, /var/lib/ax25/fbb) are put back as
# they were at the end.
#   installed_package.sh BUILD_DIR SOURCE_DIR      exit 77: skipped
set -euo pipefail
BUILD=$(cd "${1:?usage: installed_package.sh BUILD_DIR SOURCE_DIR}" && pwd)
SRC=$(cd "${2:?usage: installed_package.sh BUILD_DIR SOURCE_DIR}" && pwd)
GUIDE=$SRC/docs/install.md
E2E=$SRC/tests/fbb_e2e

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

[ "$(id -u)" -eq 0 ] || skip "it installs the package and runs the BBS as its own account: run it as root"
command -v xfbbd >/dev/null || apt-get install -y -q fbb >/dev/null 2>&1 || skip "Debian's fbb cannot be installed here"
for tool in dpkg-buildpackage dh lintian python3 zip ss start-stop-daemon; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/ensure-packages installs what the tests need)"
done

# One run at a time on a machine: it installs into the system's paths.
exec 9>"${PACKAGE_TEST_LOCK:-/run/lock/brevix-package-test.lock}"
flock 9

# A BBS started as the guide says is running here: its users come first.
if [ -e /run/xfbbd.pid ] && kill -0 "$(cat /run/xfbbd.pid)" 2>/dev/null; then
  skip "/run/xfbbd.pid names a running xfbbd: the guide's steps would stop it"
fi
rm -f /run/xfbbd.pid
# The test starts from no package at all, as a new sysop does.
package_state=$(dpkg-query -W -f='${db:Status-Status}' brevix 2>/dev/null || true)
case $package_state in
  "" | not-installed) ;;
  *)
    echo "note: purging the brevix package found on this machine ($package_state)"
    dpkg -P brevix >/dev/null
    ;;
esac

S=$(mktemp -d /tmp/brevix-package.XXXXXX)
chmod 755 "$S"
tar -C / -cf "$S/bbs-before.tar" etc/ax25/fbb var/lib/ax25/fbb
account_existed=no
id fbb >/dev/null 2>&1 && account_existed=yes
server_pid=

cleanup() {
  set +e
  if [ -e /run/xfbbd.pid ]; then
    start-stop-daemon --stop --pidfile /run/xfbbd.pid --remove-pidfile --retry 10 >/dev/null 2>&1
  fi
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  if dpkg-query -W brevix >/dev/null 2>&1; then dpkg -P brevix >/dev/null 2>&1; fi
  rm -rf /etc/ax25/fbb /var/lib/ax25/fbb
  tar -C / -xpf "$S/bbs-before.tar"
  if [ "$account_existed" = no ] && id fbb >/dev/null 2>&1; then deluser --system fbb >/dev/null 2>&1; fi
  rm -rf "$S"
}
trap cleanup EXIT

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')

# --- the guide's blocks
# Every marked block of the guide, in the guide's order.
guide_steps() { sed -n 's/^<!-- step: \([a-z-]*\) -->$/\1/p' "$GUIDE"; }
block() {
  awk -v mark="<!-- step: $1 -->" '
    $0 == mark { armed = 1; next }
    armed && !inside && /^```/ { inside = 1; next }
    inside && /^```/ { exit }
    inside { print }' "$GUIDE"
}
# step NAME: runs the block as a sysop would paste it, in the scratch directory.
step() {
  local text
  text=$(block "$1")
  [ -n "$text" ] || fail "docs/install.md has no block \"$1\""
  printf '%s\n' "$text" | sed "s/\b6300\b/$PORT/g; s|/usr/local/src/brevix|$S/tree|g; s|scripts/package$|scripts/package dist -j8|" >"$S/step-$1.sh"
  if ! (cd "$S" && bash -euo pipefail "$S/step-$1.sh") >"$S/step-$1.log" 2>&1 </dev/null; then
    cat "$S/step-$1.log"
    fail "the guide's step \"$1\" failed"
  fi
  echo "ok: the guide's step $1"
}

# The test and the guide walk the same path: every block the guide marks is one this
# test runs.
expected_steps="bbs-package bbs-config bbs-account bbs-init bbs-start bbs-stop package-build package-install callbook refresh-timer pg-link check"
[ "$(guide_steps | tr '\n' ' ')" = "$expected_steps " ] ||
  fail "the guide's steps are \"$(guide_steps | tr '\n' ' ')\", the test runs \"$expected_steps\""

failures=0
check() {  # check WHAT COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
expect() { check "$3" grep -qF -- "$2" "$1"; }  # expect TRANSCRIPT TEXT WHAT
wait_for_bbs() {
  for _ in $(seq 100); do
    ss -Hltn "sport = :$PORT" | grep -q "127.0.0.1:$PORT" && return 0
    sleep 0.2
  done
  cat /var/lib/ax25/fbb/log/xfbbd.out 2>/dev/null | tail -20
  fail "xfbbd does not listen on 127.0.0.1:$PORT"
}
session() {
  timeout 150 python3 "$E2E/fbb_session.py" --port "$PORT" --idle 1.5 --timeout 20 --total 140 "$@" 2>&1 || true
}

# --- the package, built as the guide builds it, from a copy of this tree
mkdir "$S/tree"
if git -C "$SRC" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$SRC" && git ls-files -z --cached --others --exclude-standard) | (cd "$SRC" && xargs -0 -r sh -c '
    for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) | tar -C "$SRC" --null -T - -cf - | tar -C "$S/tree" -xf -
else
  tar -C "$SRC" --exclude=./build --exclude='./build-*' --exclude=./dist -cf - . | tar -C "$S/tree" -xf -
fi
step package-build
for file in "$S"/tree/dist/brevix_*.dsc "$S"/tree/dist/brevix_*.changes "$S"/tree/dist/brevix*.deb; do
  [ -e "$file" ] || fail "the guide's package-build made no $(basename "$file")"
  if ! lintian --pedantic --fail-on error,warning "$file" >"$S/lintian.log" 2>&1; then
    cat "$S/lintian.log"
    fail "lintian --pedantic finds errors or warnings in $(basename "$file")"
  fi
done
echo "ok: lintian --pedantic finds no error and no warning in the source and binary packages"

# --- the BBS, as the guide sets it up
step bbs-package
step bbs-config
step bbs-account
step bbs-init
step bbs-start
wait_for_bbs
step package-install

# A licence server with a weekly of the end-to-end stations dated today and seven empty
# dailies; the sysop's refresh settings point at it, an edit dpkg must keep.
python3 "$E2E/make_uls.py" "$S/uls" "$(date -u +%m/%d/%Y)"
mkdir -p "$S/srv" "$S/empty"
(cd "$S/uls" && zip -q -X "$S/srv/l_amat.zip" EN.dat AM.dat HD.dat)
: >"$S/empty/EN.dat"
: >"$S/empty/AM.dat"
: >"$S/empty/HD.dat"
for day in sun mon tue wed thu fri sat; do (cd "$S/empty" && zip -q -X "$S/srv/l_am_$day.zip" EN.dat AM.dat HD.dat); done
python3 "$SRC/tests/samapi_refresh/licence_server.py" "$S/srv" --port-file "$S/http.port" --log "$S/http.log" >/dev/null &
server_pid=$!
for _ in $(seq 100); do [ -s "$S/http.port" ] && break; sleep 0.1; done
[ -s "$S/http.port" ] || fail "the licence server did not start"
base=http://127.0.0.1:$(cat "$S/http.port")
sed -i "s|^#ULS_WEEKLY_URL=.*|ULS_WEEKLY_URL=$base/l_amat.zip|; s|^#ULS_DAILY_URL=.*|ULS_DAILY_URL=$base/l_am_%a.zip|;
        s|^#ISED_URL=.*|ISED_URL=|" /etc/brevix/refresh.conf

step callbook
check "samapi status names the release" grep -q "^153 /var/lib/brevix/sam ULS $(date -u +%F) 3 records, zip index current" "$S/step-callbook.log"
check "the release is readable by every account" runuser -u nobody -- cat /var/lib/brevix/sam/samdb1.dat >/dev/null

step refresh-timer
# The refresh as the timer runs it: its service, or the service's command line where
# systemd does not run.
if [ -d /run/systemd/system ]; then
  check "the timer's service refreshes" systemctl start brevix-refresh.service
else
  exec_start=$(sed -n 's/^ExecStart=//p' /usr/lib/systemd/system/brevix-refresh.service)
  check "the timer's command line refreshes" sh -c "$exec_start >'$S/timer.log' 2>&1"
  check "the timer's command line says nothing when all is well" test ! -s "$S/timer.log"
fi
check "the timer's refresh found nothing newer" sh -c 'samapi status | grep -q ": current, nothing newer than the live release"'

step pg-link
wait_for_bbs
step check
check "xfbbd runs as the account the guide gives it" test "$(ps -o user= -p "$(cat /run/xfbbd.pid)")" = fbb

# --- a user's dialogue, as in the end-to-end test
session --call K6TEN --before "N John" --before "NH N0BBS" --pg brevix \
  "H" "C" "K6TEN" "N0NONE" "F" "N" "JACKSON" "" "" "F" "Z" "94105" "F" "B" >"$S/english.txt"
while IFS='|' read -r text what; do expect "$S/english.txt" "$text" "$what"; done <<'EOF'
Hello John (K6TEN), welcome to the callbook of Testville.|the greeting with the name set by N
Questions about the callbook go to Jean, N0SYS.|the menu help with the sysop from fbb.conf
JOHN Q JACKSON|the callsign lookup shows the station
Home BBS: N0BBS|the home BBS comes from the BBS's white pages
That callsign is not in the callbook.|a callsign that is not found
W6XYZ MARY   JACKSON|the name search lists both JACKSONs
 N6ABC PAUL R SMITH|the zip-code page lists the stations of 94105
73 John, thanks for using the callbook of Testville.|B says farewell
<<< connection closed by BBS >>>|B ends the connection
EOF
# After the restart the BBS knows the name as a command of its own.
session --call K6TEN --before "BREVIX" "C" "N6ABC" "B" >"$S/command.txt"
expect "$S/command.txt" "PAUL R SMITH" "BREVIX alone starts the service once xfbbd was restarted"
check "the user's dialogue state belongs to the BBS's account" sh -c 'find /var/lib/brevix/state -type f -user fbb | grep -q .'
check "the copies of the BBS's files belong to the BBS's account" test "$(stat -c %U /var/lib/brevix/bbs/INIT.SRV)" = fbb
if [ -x "$SRC/tests/package/node_session_check.sh" ]; then
  node_status=0
  "$SRC/tests/package/node_session_check.sh" >"$S/node-session.log" 2>&1 || node_status=$?
  case $node_status in
    0) echo "ok: the node session works from the installed package" ;;
    77) echo "note: $(grep SKIP "$S/node-session.log" || echo "the node session check was skipped")" ;;
    *) cat "$S/node-session.log"; echo "FAIL: the node session from the installed package"; failures=$((failures + 1)) ;;
  esac
fi
[ "$failures" -eq 0 ] || { cat "$S/english.txt" "$S/command.txt"; fail "$failures checks failed"; }

# --- removal keeps the data and the sysop's edits, and leaves no link behind
pg=$(fbbgetconf pg)
echo "; the sysop's own note" >>/etc/brevix/BREVIX.CFG
sums() { sha256sum /etc/brevix/BREVIX.CFG /etc/brevix/refresh.conf /var/lib/brevix/sam/samdb1.dat /var/lib/samapi/samapi.conf; }
sums >"$S/kept.sums"
ls /var/lib/brevix/state >"$S/states"
dpkg -r brevix >"$S/remove.log" 2>&1 || { cat "$S/remove.log"; fail "dpkg -r brevix"; }
check "removal takes the PG link away" test ! -L "$pg/brevix"
check "no link dangles in the pg directory" test -z "$(find "$pg" -xtype l)"
check "removal keeps the callbook, the registry and the edited configuration" sha256sum --quiet -c "$S/kept.sums"
check "removal keeps the users' dialogue states" test "$(ls /var/lib/brevix/state)" = "$(cat "$S/states")"
session --call K6TEN --pg brevix "C" >"$S/removed.txt"
expect "$S/removed.txt" "*** Error : [brevix] is not a valid command." "after removal the BBS answers PG BREVIX itself"

step package-install
check "reinstalling puts the PG link back" test "$(readlink "$pg/brevix")" = /usr/lib/brevix/brevix-pg
check "reinstalling keeps the edited configuration and the callbook" sha256sum --quiet -c "$S/kept.sums"
check "the callbook is still loaded" samapi status
session --call K6TEN --pg brevix "C" "W6XYZ" "B" >"$S/again.txt"
expect "$S/again.txt" "22 OAK AVE" "the reinstalled service answers"

# --- purge
dpkg -P brevix >"$S/purge.log" 2>&1 || { cat "$S/purge.log"; fail "dpkg -P brevix"; }
for gone in /etc/brevix /var/lib/brevix /var/lib/samapi /var/cache/brevix "$pg/brevix"; do
  check "purge removes $gone" test ! -e "$gone" -a ! -L "$gone"
done
check "purge forgets the state directories' owner" sh -c '! dpkg-statoverride --list | grep -q /var/lib/brevix'

echo "failures: $failures"
[ "$failures" -eq 0 ] || { cat "$S/english.txt" "$S/removed.txt" "$S/again.txt"; exit 1; }
