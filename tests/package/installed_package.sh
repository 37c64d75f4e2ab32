#!/bin/bash
# The installed package as a sysop gets it (the package's autopkgtest): the marked
# command blocks of docs/install.md run as they stand (the telnet port changed to a free
# one), the real BBS under the account the guide gives it holding users' dialogues
# through the installed PG entry, every row of the guide's table of what users see made
# to happen and the user's text checked, the refresh as its timer runs it against a
# licence server on 127.0.0.1, a node session through inetd; then the package's
# scripts: a failed removal, removal, reinstallation and purge, with what each must
# keep, put back or take away, and a last installation. The BBS's configuration and
# data (/etc/ax25/fbb, /var/lib/ax25/fbb), its account and /etc/inetd.conf are put back
# as they were at the end.
#   installed_package.sh      from the source tree, with the package installed
# BREVIX_DEBS=DIR: the built .debs, which the guide's package-install step installs;
# without it a reinstallation takes the package from apt's sources (autopkgtest's own).
# Exit 77: skipped.
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../.." && pwd)
GUIDE=$SRC/docs/install.md
E2E=$SRC/tests/fbb_e2e

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

# It purges the package: only on a machine that may lose it.
. "$SRC/tests/package/throwaway_machine.sh"
require_throwaway_machine
[ "$(id -u)" -eq 0 ] || skip "it changes the system's BBS and runs it as its own account: run it as root"
command -v xfbbd >/dev/null || skip "Debian's fbb is not installed"
dpkg-query -W -f='${db:Status-Status}' brevix 2>/dev/null | grep -qx installed || fail "the brevix package is not installed"
for tool in python3 zip ss start-stop-daemon; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done

# One run at a time on a machine: it changes the system's paths.
if [ -z "${PACKAGE_TEST_LOCK_HELD:-}" ]; then
  exec 9>"${PACKAGE_TEST_LOCK:-/run/lock/brevix-package-test.lock}"
  flock 9
fi

# A BBS started as the guide says is running here: its users come first.
if [ -e /run/xfbbd.pid ] && kill -0 "$(cat /run/xfbbd.pid)" 2>/dev/null; then
  skip "/run/xfbbd.pid names a running xfbbd: the guide's steps would stop it"
fi
rm -f /run/xfbbd.pid

S=$(mktemp -d /tmp/brevix-package.XXXXXX)
chmod 755 "$S"
tar -C / -cf "$S/bbs-before.tar" etc/ax25/fbb var/lib/ax25/fbb
[ -e /etc/inetd.conf ] && cp -a /etc/inetd.conf "$S/inetd.conf.before"
account_existed=no
id fbb >/dev/null 2>&1 && account_existed=yes
server_pid=

cleanup() {
  set +e
  if [ -e /run/xfbbd.pid ]; then
    start-stop-daemon --stop --pidfile /run/xfbbd.pid --remove-pidfile --retry 10 >/dev/null 2>&1
  fi
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  rm -rf /etc/ax25/fbb /var/lib/ax25/fbb
  tar -C / -xpf "$S/bbs-before.tar"
  [ -e "$S/inetd.conf.before" ] && cp -a "$S/inetd.conf.before" /etc/inetd.conf
  if [ "$account_existed" = no ] && id fbb >/dev/null 2>&1; then deluser --system fbb >/dev/null 2>&1; fi
  rm -rf "$S"
}
trap cleanup EXIT

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
STEP_EDITS="s/\b6300\b/$PORT/g"
if [ -n "${BREVIX_DEBS:-}" ]; then
  STEP_EDITS="$STEP_EDITS; s|/usr/local/src/brevix/dist|$BREVIX_DEBS|g"
fi
. "$SRC/tests/package/guide_steps.sh"
# The package as the guide installs it again, or from apt's sources.
install_package() {
  if [ -n "${BREVIX_DEBS:-}" ]; then
    step package-install
  else
    apt-get install -y -q brevix >"$S/install.log" 2>&1 || { cat "$S/install.log"; fail "apt-get install brevix"; }
  fi
}

failures=0
check() {  # check WHAT COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
expect() { check "$3" grep -qF -- "$2" "$1"; }  # expect TRANSCRIPT TEXT WHAT

# --- the guide's blocks
# The test and the guide walk the same path: every block the guide marks is one this
# test runs, but source and package-build, which the autopkgtest's caller ran
# (package_build.sh), and account-removal, which only the fresh-system test runs
# (fresh_system.sh): on another machine programs outside the test may run as _brevix.
expected_steps="bbs-package bbs-config bbs-account bbs-init bbs-start bbs-stop source package-build package-install account-removal mirror callbook refresh-timer pg-link check"
[ "$(guide_steps | tr '\n' ' ')" = "$expected_steps " ] ||
  fail "the guide's steps are \"$(guide_steps | tr '\n' ' ')\", the test runs \"$expected_steps\""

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

# --- what the installation did by itself
check "brevix-session has a system account of its own" test "$(id -u _brevix)" -lt 1000
for directory in /var/lib/brevix/session /var/lib/brevix/session/state; do
  check "$directory belongs to _brevix" test "$(stat -c %U:%G "$directory")" = _brevix:_brevix
done
check "every unit is in /usr/lib/systemd/system" sh -c '! dpkg -L brevix | grep -q "^/lib/systemd"'
check "the refresh timer is enabled" test -L /etc/systemd/system/timers.target.wants/brevix-refresh.timer
check "the session's socket is left to the sysop" test ! -e /etc/systemd/system/sockets.target.wants/brevix-session.socket
# Where an inetd came with or after the package, dpkg-reconfigure adds the line, once,
# switched off, however often it runs.
inetd_line="^#<off># 127.0.0.1:63010\t.*\t_brevix\t/usr/bin/brevix-session\t"
if [ -e /etc/inetd.conf ] && command -v update-inetd >/dev/null; then
  dpkg-statoverride --list | sort >"$S/overrides.before"
  dpkg-reconfigure brevix >"$S/reconfigure.log" 2>&1 && dpkg-reconfigure brevix >>"$S/reconfigure.log" 2>&1 ||
    { cat "$S/reconfigure.log"; fail "dpkg-reconfigure brevix"; }
  check "the session's inetd line is there once, switched off" test "$(grep -cP "$inetd_line" /etc/inetd.conf)" = 1
  check "configuring again changes no owner" sh -c "dpkg-statoverride --list | sort | cmp -s - '$S/overrides.before'"
fi

# --- the BBS, as the guide sets it up
step bbs-package
step bbs-config
step bbs-account
step bbs-init
step bbs-start
wait_for_bbs
install_package

# The guide's local mirror: a weekly of the end-to-end stations dated today, seven empty
# dailies and a Canadian list; the sysop's refresh settings point at it, an edit dpkg
# must keep.
samapi generate --records 1 --seed 7 --canada 3 --zip "$S/canada" >/dev/null
. "$SRC/tests/package/local_mirror.sh"
start_local_mirror "$S/mirror" "$(date -u +%m/%d/%Y)" "$S/canada/amateur_delim.zip"
server_pid=$mirror_pid
STEP_EDITS="$STEP_EDITS; s|http://mirror.example.net/callbook|$mirror_url|"
step mirror
step callbook
check "samapi status names the release" grep -q "^153 /var/lib/brevix/sam ULS $(date -u +%F) 6 records, zip index current" "$S/step-callbook.log"
check "the release is readable by every account" sh -c "runuser -u nobody -- cat /var/lib/brevix/sam/samdb1.dat >/dev/null"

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
pg=$(fbbgetconf pg)
# A French user: the BBS's OL picks its second language, which brevix follows.
session --call K7TRE --before "N Pierre" --before "OL 2" --pg brevix "B" >"$S/french.txt"
expect "$S/french.txt" "Bonjour Pierre (K7TRE), bienvenue dans le callbook de Testville." "after OL 2 the callbook greets in French"

# --- the guide's table of what users see, each row made to happen, then mended as the
# table says
# A fault can leave the BBS without its prompt after a line: short waits keep that quick.
# row_session CALL [LINE...]: the lines after PG BREVIX, by default a callsign lookup.
row_session() {
  local call=$1
  shift
  [ $# -gt 0 ] || set -- C K6TEN
  timeout 90 python3 "$E2E/fbb_session.py" --port "$PORT" --idle 1.5 --timeout 6 --total 80 --call "$call" \
    --pg brevix "$@" >"$S/row.txt" 2>&1 || true
}
expect_row() {
  grep -qF -- "$1" "$S/row.txt" || cat "$S/row.txt"
  expect "$S/row.txt" "$1" "the table's row: $2"
}

mv /etc/brevix/BREVIX.CFG "$S/BREVIX.CFG"
row_session K6TEN
expect_row "brevix.CFG Cannot be opened." "a missing /etc/brevix/BREVIX.CFG"
mv "$S/BREVIX.CFG" /etc/brevix/BREVIX.CFG

cp -a /etc/brevix/pg-entry.conf "$S/pg-entry.conf"
sed -i 's|^BREVIX=.*|BREVIX=/usr/lib/brevix/nonexistent|' /etc/brevix/pg-entry.conf
row_session K6TEN
expect_row "nonexistent.CFG Cannot be opened." "BREVIX= naming no program"
cp -a "$S/pg-entry.conf" /etc/brevix/pg-entry.conf

cp -a /etc/brevix/BREVIX.CFG "$S/BREVIX.CFG"
sed -i 's|/usr/share/brevix/messages/ENGLISH.TXT|/usr/share/brevix/messages/MISSING.TXT|' /etc/brevix/BREVIX.CFG
row_session K6TEN
expect_row "Cannot open /usr/share/brevix/messages/MISSING.TXT" "a missing message file"
cp -a "$S/BREVIX.CFG" /etc/brevix/BREVIX.CFG

# A new user's state file cannot be made in a directory the BBS's account cannot write.
chown root:root /var/lib/brevix/state
row_session K9NEW
expect_row "cannot be opened." "a state directory the BBS cannot write"
expect_row "Please let the sysop, N0SYS, know about this." "the sysop line after a file that cannot be opened"
brevix-setup-fbb --user fbb >/dev/null
row_session K9NEW
expect_row "JOHN Q JACKSON" "brevix-setup-fbb mends the state directory"

samapi unload >/dev/null
row_session K6TEN
expect_row "-1 is the error of the callbook service." "no callbook registered"
expect_row "SAMAPI not loaded" "no callbook registered, the callbook's own words"
samapi load /var/lib/brevix/sam >/dev/null

# The zip index of another release: its stamp line is not the callbook's.
cp -a /var/lib/brevix/sam/TROQZIP.DAT "$S/TROQZIP.DAT"
python3 -c '
import sys
with open(sys.argv[1], "r+b") as index:
    first = index.read(1)
    index.seek(0)
    index.write(b"X" if first != b"X" else b"Y")' /var/lib/brevix/sam/TROQZIP.DAT
row_session K6TEN Z 94105
# brevix forms its paths as DOS does, the file name after a backslash.
expect_row '/var/lib/brevix/sam\troqzip.dat is not of the callbook'"'"'s release and was left out.' "a zip index of another release"
expect_row "Please let the sysop, N0SYS, know about this." "the sysop line after a zip index of another release"
check "samapi status names the zip index of another release" sh -c '! samapi status >/dev/null'
cp -a "$S/TROQZIP.DAT" /var/lib/brevix/sam/TROQZIP.DAT

# A station whose grant the licence data dates 27 February 1981, the mark of a grant
# older than the records: a callbook of its own, registered as the live one for a turn.
python3 "$E2E/make_uls.py" "$S/old-uls" >/dev/null
sed -i 's|01/15/2015|02/27/1981|' "$S/old-uls/HD.dat"
samapi import --uls "$S/old-uls" --release "OLD 2026-12-20" "$S/old-sam" >"$S/old-import.log" 2>&1 ||
  { cat "$S/old-import.log"; fail "samapi import of the callbook with an old grant"; }
cp -a /etc/brevix/BREVIX.CFG "$S/BREVIX.CFG"
sed -i "s|^/var/lib/brevix/sam\$|$S/old-sam|" /etc/brevix/BREVIX.CFG
samapi load "$S/old-sam" >/dev/null
row_session K6TEN
expect_row "Licensed: before the records began" "a grant older than the records"
cp -a "$S/BREVIX.CFG" /etc/brevix/BREVIX.CFG
samapi load /var/lib/brevix/sam >/dev/null

# The link names no program: the BBS's shell cannot start it, the user sees nothing,
# the BBS's output says why.
out_before=$(wc -c </var/lib/ax25/fbb/log/xfbbd.out)
ln -sfn /usr/lib/brevix/missing "$pg/brevix"
session --call K6TEN --pg brevix "C" >"$S/row.txt"
check "the table's row: a PG entry that cannot run shows the user nothing" sh -c "! grep -qF 'Callbook' '$S/row.txt'"
check "the table's row: xfbbd.out says why the PG entry did not run" \
  sh -c "tail -c +$((out_before + 1)) /var/lib/ax25/fbb/log/xfbbd.out | grep -q brevix"
brevix-setup-fbb --user fbb >/dev/null
row_session K6TEN
expect_row "JOHN Q JACKSON" "brevix-setup-fbb mends the link"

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

# --- a removal that fails after the package's prerm (dpkg then runs postinst
# abort-remove) puts back what the prerm took away; the sysop's inetd line is on.
inetd=no
if [ -e /etc/inetd.conf ] && command -v update-inetd >/dev/null; then
  inetd=yes
  update-inetd --enable 127.0.0.1:63010 >/dev/null 2>&1
fi
/var/lib/dpkg/info/brevix.prerm remove >"$S/abort.log" 2>&1
check "the prerm takes the PG link away" test ! -L "$pg/brevix"
/var/lib/dpkg/info/brevix.postinst abort-remove >>"$S/abort.log" 2>&1 || { cat "$S/abort.log"; fail "postinst abort-remove"; }
check "an aborted removal puts the PG link back" test "$(readlink "$pg/brevix")" = /usr/lib/brevix/brevix-pg
if [ "$inetd" = yes ]; then
  check "an aborted removal leaves the inetd line on" grep -qP "^127.0.0.1:63010\t" /etc/inetd.conf
fi

# --- the lookup daemon without systemd: its init script starts it as root and it runs
# as _brevix, and stops it; a daemon started by hand is stopped by the removal below.
lookupd_uid() { sed -n 's/^Uid:[[:space:]]*\([0-9]*\).*/\1/p' "/proc/$(cat /run/brevix-lookupd.pid)/status"; }
lookupd_answers() { nc -z -w 2 127.0.0.1 "$1"; }
if [ ! -d /run/systemd/system ]; then
  /etc/init.d/brevix-lookupd start >"$S/lookupd-init.log" 2>&1
  for _ in $(seq 50); do lookupd_answers 8073 && break; sleep 0.1; done
  check "the init script starts brevix-lookupd on 127.0.0.1:8073" lookupd_answers 8073
  check "brevix-lookupd started as root runs as _brevix" test "$(lookupd_uid)" = "$(id -u _brevix)"
  /etc/init.d/brevix-lookupd stop >>"$S/lookupd-init.log" 2>&1
  check "the init script stops brevix-lookupd" sh -c '! nc -z -w 2 127.0.0.1 8073'
fi
printf 'LISTEN=127.0.0.1:18073\nLINE_LISTEN=\n' >"$S/hand-lookupd.conf"
/usr/bin/brevix-lookupd --config "$S/hand-lookupd.conf" 2>"$S/hand-lookupd.log" &
for _ in $(seq 50); do lookupd_answers 18073 && break; sleep 0.1; done
check "a brevix-lookupd started by hand answers" lookupd_answers 18073

# --- removal keeps the data and the sysop's edits, and leaves no link behind
cron_command=$(sed -n 's/^[0-9][^a-z]*root  *//p' /etc/cron.d/brevix)
echo "; the sysop's own note" >>/etc/brevix/BREVIX.CFG
sums() { sha256sum /etc/brevix/BREVIX.CFG /etc/brevix/refresh.conf /var/lib/brevix/sam/samdb1.dat /var/lib/samapi/samapi.conf; }
sums >"$S/kept.sums"
ls /var/lib/brevix/state >"$S/states"
dpkg -r brevix >"$S/remove.log" 2>&1 || { cat "$S/remove.log"; fail "dpkg -r brevix"; }
check "removal takes the PG link away" test ! -L "$pg/brevix"
check "removal stops the brevix-lookupd started by hand" sh -c '! nc -z -w 2 127.0.0.1 18073'
check "no link dangles in the pg directory" test -z "$(find "$pg" -xtype l)"
check "removal keeps the callbook, the registry and the edited configuration" sha256sum --quiet -c "$S/kept.sums"
check "removal keeps the users' dialogue states" test "$(ls /var/lib/brevix/state)" = "$(cat "$S/states")"
session --call K6TEN --pg brevix "C" >"$S/removed.txt"
expect "$S/removed.txt" "*** Error : [brevix] is not a valid command." "after removal the BBS answers PG BREVIX itself"
session --call K7TRE --pg brevix "C" >"$S/removed-french.txt"
expect "$S/removed-french.txt" "La commande brevix est incorrecte" "after removal the BBS tells a French user itself"
if [ "$inetd" = yes ]; then
  check "removal switches the session's inetd line off" grep -qP "$inetd_line" /etc/inetd.conf
fi
# cron runs the line with a bare environment; once removed it must say and do nothing.
printf '%s\n' "$cron_command" >"$S/cron.sh"
check "the cron line does nothing once the package is removed" \
  sh -c "env -i PATH=/usr/bin:/bin sh '$S/cron.sh' >'$S/cron.out' 2>&1 && test ! -s '$S/cron.out'"

install_package
check "reinstalling puts the PG link back" test "$(readlink "$pg/brevix")" = /usr/lib/brevix/brevix-pg
check "reinstalling keeps the edited configuration and the callbook" sha256sum --quiet -c "$S/kept.sums"
check "the callbook is still loaded" samapi status
if [ "$inetd" = yes ]; then
  check "reinstalling switches the session's inetd line on again" grep -qP "^127.0.0.1:63010\t.*\t_brevix\t" /etc/inetd.conf
fi
session --call K6TEN --pg brevix "C" "W6XYZ" "B" >"$S/again.txt"
expect "$S/again.txt" "22 OAK AVE" "the reinstalled service answers"

# --- purge
dpkg -P brevix >"$S/purge.log" 2>&1 || { cat "$S/purge.log"; fail "dpkg -P brevix"; }
for gone in /etc/brevix /var/lib/brevix /var/lib/samapi /var/cache/brevix "$pg/brevix"; do
  check "purge removes $gone" test ! -e "$gone" -a ! -L "$gone"
done
check "purge forgets the directories' owners" sh -c '! dpkg-statoverride --list | grep -q /var/lib/brevix'
check "purge takes the unit links away" sh -c '! find /etc/systemd/system -name "brevix-*" | grep -q .'
if [ "$inetd" = yes ]; then
  check "purge removes the session's inetd line" sh -c '! grep -q "127.0.0.1:63010" /etc/inetd.conf'
fi
check "purge keeps the system account, as Debian does" id _brevix

# The testbed is left with the package installed, as the test found it.
install_package
check "the package installs again after a purge" sh -c "dpkg-query -W -f='\${db:Status-Status}' brevix | grep -qx installed"

echo "failures: $failures"
[ "$failures" -eq 0 ] || { cat "$S/english.txt" "$S/removed.txt" "$S/again.txt"; exit 1; }
