#!/bin/bash
# brevix-session under a real inetd (Debian's openbsd-inetd), as LinBPQ's applications
# interface reaches it: a private inetd in the foreground with a configuration of its
# own on free 127.0.0.1 ports, a callbook imported from a few ULS rows, and clients
# that connect, send the callsign and then the user's lines, each ended with CR.
# Usage: run_inetd.sh BIN_DIR SOURCE_DIR. Exit 77 (skipped) when inetd is not installed.
set -euo pipefail
BIN=$(cd "${1:?usage: run_inetd.sh BIN_DIR SOURCE_DIR}" && pwd)
SRC=$(cd "${2:?usage: run_inetd.sh BIN_DIR SOURCE_DIR}" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/private_inetd.sh"

if [ ! -x "$INETD" ] || ! command -v ss >/dev/null; then
  echo "SKIP: inetd (Debian package openbsd-inetd) is not installed"; exit 77
fi
private_inetd_possible || { echo "SKIP: a system inetd runs and no private mount namespace can be made"; exit 77; }
for program in brevix brevix-session korvel tavold samapi; do
  [ -x "$BIN/$program" ] || { echo "FAIL: $BIN/$program has not been built"; exit 1; }
done

# brevix cuts its own path at the first "." to find BREVIX.CFG: no dot in the tree.
S=$(mktemp -d /tmp/nodesessionXXXXXX)
chmod 755 "$S"
INETD_PID=""
cleanup() {
  if [ -n "$INETD_PID" ]; then kill "$INETD_PID" 2>/dev/null || true; wait "$INETD_PID" 2>/dev/null || true; fi
  [ -n "${KEEP_SCRATCH:-}" ] || rm -rf "$S"
}
trap cleanup EXIT

# The callbook, loaded under id 153 in a registry of the test's own, with its zip index.
python3 "$SRC/tests/fbb_e2e/make_uls.py" "$S/uls"
"$BIN/samapi" import --uls "$S/uls" --release "NODE 2026-12-20" "$S/sam" >"$S/import.log" 2>&1 \
  || { echo "FAIL: samapi import"; cat "$S/import.log"; exit 1; }
SAMAPI_REGISTRY="$S/samapi.conf" "$BIN/samapi" load --id 153 "$S/sam" >/dev/null
(cd "$S/sam" && SAMAPI_REGISTRY="$S/samapi.conf" SAMAPI=153 "$BIN/korvel" "$S/sam") >"$S/korvel.log" 2>&1 || true
[ -s "$S/sam/TROQZIP.DAT" ] || { echo "FAIL: korvel wrote no zip index"; cat "$S/korvel.log"; exit 1; }

# White pages of one station, indexed by tavold, for the session to link.
mkdir -p "$S/wp"
python3 -c '
import sys
record = bytearray(194); record[0:5] = b"K6TEN"; record[32:37] = b"N0BBS"
open(sys.argv[1], "wb").write(bytes(record))' "$S/wp/TROQ_WP.DAT"
"$BIN/tavold" "$S/wp" >/dev/null || true
[ -s "$S/wp/TROQ_WP.NDX" ] || { echo "FAIL: tavold wrote no index"; exit 1; }

# brevix beside the BREVIX.CFG whose first line names the session's INIT.SRV.
mkdir -p "$S/pg" "$S/state" "$S/session"
ln -s "$BIN/brevix" "$S/pg/brevix"
cat >"$S/pg/BREVIX.CFG" <<CFG
$S/session/INIT.SRV
$S/state/
$S/sam
10
$SRC/messages/ENGLISH.TXT
$SRC/messages/FRENCH.TXT
CFG
settings() {  # settings FILE EXTRA...
  {
    echo "BREVIX=$S/pg/brevix"
    echo "SYSDIR=$S/session/"
    echo "QTH=Testville"
    echo "SYSOP_NAME=Jean"
    echo "SYSOP_CALL=N0SYS"
    echo "WHITE_PAGES=$S/wp"
    echo "export SAMAPI_REGISTRY=$S/samapi.conf SAMAPI=153"
    for extra in "${@:2}"; do echo "$extra"; done
  } >"$1"
}
settings "$S/session.conf"
settings "$S/quick.conf" "IDLE_TIMEOUT=3" "SESSION_LIMIT=4"
"$BIN/brevix-session" --config "$S/session.conf" --check >/dev/null \
  || { echo "FAIL: the test's session.conf"; "$BIN/brevix-session" --config "$S/session.conf" --check; exit 1; }

# The private inetd: one service with the usual timeouts, one with short ones, and one
# with the rate limit of the shipped line (its fourth field) for a burst of users.
PORT=$(free_port)
QUICK_PORT=$(free_port)
BURST_PORT=$(free_port)
USER_NAME=$(id -un)
SHIPPED_WAIT=$(grep -v '^#' "$SRC/tools/session/etc/brevix-session.inetd" | awk '{print $4}')
cat >"$S/inetd.conf" <<CONF
127.0.0.1:$PORT stream tcp nowait $USER_NAME $BIN/brevix-session brevix-session --config $S/session.conf --call-from-first-line
127.0.0.1:$QUICK_PORT stream tcp nowait $USER_NAME $BIN/brevix-session brevix-session --config $S/quick.conf --call-from-first-line
127.0.0.1:$BURST_PORT stream tcp $SHIPPED_WAIT $USER_NAME $BIN/brevix-session brevix-session --config $S/session.conf --call-from-first-line
CONF
start_private_inetd "$S/inetd.conf" "$S/inetd.log" "$QUICK_PORT" || exit 1

client() { python3 "$HERE/linbpq_client.py" "$@"; }
failures=0
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }
same() {  # same FILE EXPECTED_FILE WHAT
  if cmp -s "$1" "$2"; then echo "ok: $3"; else fail "$3"; diff "$2" "$1" || true; fi
}
has() {  # has FILE TEXT WHAT
  if grep -qF -- "$2" "$1"; then echo "ok: $3"; else fail "$3: \"$2\" not in $1"; cat "$1"; fi
}

# Hostile first lines, before any user has come: each is refused with one clear line,
# and no file is made.
printf '\nNo valid callsign came from the node; the callbook session ends.\n\n<<< closed >>>\n' >"$S/refused.txt"
n=0
for first in '../../etc/passwd' 'K6TEN;id' '$(id)' "$(printf 'A%.0s' $(seq 300))" '' 'N0CALL-1-2' \
             '\x1b[2J\x07' 'K6TEN ID' 'W1AW-' '-W1AW'; do
  n=$((n + 1))
  client --port "$PORT" --first-line="$first" "C" "K6TEN" >"$S/hostile.$n.txt"
  same "$S/hostile.$n.txt" "$S/refused.txt" "hostile first line $n refused"
done
if [ -n "$(find "$S/session" "$S/state" -mindepth 1)" ]; then
  fail "a refused session left files:"; ls -la "$S/session" "$S/state"
fi

# The whole dialogue: help, a callsign found (with its home BBS from the linked white
# pages), one not found, a name search, a zip page, and F ends the session.
client --port "$PORT" --first-line "K6TEN" \
  "H" "C" "K6TEN" "N0NONE" "F" "N" "JACKSON" "" "F" "Z" "94105" "F" "F" >"$S/dialogue.txt"
same "$S/dialogue.txt" "$HERE/dialogue_ends_with_f.txt" "the whole dialogue, ended by F"

# Four sessions at once: the same callsign twice (two SSIDs), two other users; each
# holds its own dialogue, ended by B, and the user file gets each new callsign once.
start=$(python3 -c 'import time; print(time.time() + 1.5)')
for call in W6XYZ-1 W6XYZ-2 N6ABC N0NEW; do
  client --port "$PORT" --start-at "$start" --first-line "$call" "C" "K6TEN" "B" >"$S/together.$call.txt" &
done
wait_clients() { for job in $(jobs -p); do [ "$job" = "$INETD_PID" ] || wait "$job"; done; }
wait_clients
same "$S/together.W6XYZ-1.txt" "$HERE/dialogue_ends_with_b.txt" "B ends the session (first of four at once)"
same "$S/together.W6XYZ-2.txt" "$HERE/dialogue_ends_with_b.txt" "the same callsign at once with another SSID"
has "$S/together.N6ABC.txt" "Hello Paul (N6ABC), welcome" "a third user at once has his own greeting"
has "$S/together.N6ABC.txt" "73 Paul, thanks" "a third user at once ends with B"
has "$S/together.N0NEW.txt" "Hello  (N0NEW), welcome" "a callsign the callbook lacks gets no name"
users=$(python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
print(len(data) % 360, " ".join("%s/%d/%s" % (data[i:i+7].split(b"\0")[0].decode(), data[i+93],
      data[i+139:i+152].split(b"\0")[0].decode()) for i in range(0, len(data) - len(data) % 360, 360)))' \
  "$S/session/INF.SYS")
echo "user file: $users"
case "$users" in
  "0 K6TEN/0/John "*) ;;
  *) fail "the first user is not record 0: $users" ;;
esac
for user in W6XYZ/0/Mary N6ABC/0/Paul N0NEW/0/; do
  count=$(echo "$users" | tr ' ' '\n' | grep -cx "$user" || true)
  [ "$count" -eq 1 ] && echo "ok: $user in the user file once" || fail "$user is in the user file $count times"
done
[ "$(echo "$users" | wc -w)" -eq 5 ] || fail "the user file holds other records: $users"

# Abandoned sessions: one that says nothing after the greeting ends on the idle
# timeout; one that keeps typing ends at the session limit.
client --port "$QUICK_PORT" --first-line "N6ABC" >"$S/idle.txt"
has "$S/idle.txt" $'Callbook > \nNo input for a while: the callbook session ends.\n\n<<< closed >>>' \
  "an idle session ends on the timeout"
# A connection that never sends the callsign is ended by the idle timeout, without a
# word and without a file.
before=$(find "$S/session" "$S/state" | sort)
client --port "$QUICK_PORT" >"$S/silent.txt"
same "$S/silent.txt" <(printf '\n<<< closed >>>\n') "a connection without a callsign ends on the idle timeout"
[ "$(find "$S/session" "$S/state" | sort)" = "$before" ] || fail "a connection without a callsign changed files"
client --port "$QUICK_PORT" --first-line "N6ABC" --every 0.5 $(printf 'H %.0s' $(seq 30)) >"$S/limit.txt"
has "$S/limit.txt" $'\nThe callbook session has reached its time limit.\n\n<<< closed >>>' \
  "a busy session ends at the session limit"

# A burst of users at once, more than inetd's default of 256 a minute: every one of
# them gets a session under the shipped line's limit.
# Under an emulator every session starts several times slower (SUITE_TEST_TIME_SCALE).
python3 "$HERE/burst_client.py" --port "$BURST_PORT" --count 300 --seconds $((60 * ${SUITE_TEST_TIME_SCALE:-1})) >"$S/burst.txt"
has "$S/burst.txt" "greeted: 300 of 300" "a burst of 300 users at once all get sessions ($SHIPPED_WAIT)"

grep -c "execv $BIN/brevix-session" "$S/inetd.log" | sed 's/^/sessions started by inetd: /'
echo "failures: $failures"
[ "$failures" -eq 0 ]
