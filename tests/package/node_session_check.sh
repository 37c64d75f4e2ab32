#!/bin/bash
# brevix-session as the installed package ships it: the inetd line from
# /usr/share/brevix/session/brevix-session.inetd, unchanged (moved to a free port only
# when 63010 is taken), served by a private inetd, with the shipped session.conf and
# BREVIX.CFG, the session running as the line's account (_brevix), which the package
# made and gave the session's directory. A client that behaves as LinBPQ's applications interface holds a short
# dialogue (greeting, a callsign lookup, help, B), and where nc is installed the try-out
# line of docs/nodes.md runs as written there.
# Run as root with the package installed. Without a callbook in /var/lib/brevix/sam it
# imports a small one as the guide says, and removes it afterwards; everything else it
# changes is put back as it was. Exit 0 when the dialogue is as expected, 77 (skipped)
# when inetd is not installed or the check does not run as root, 1 otherwise.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
SRC=$(cd "$HERE/../.." && pwd)
. "$SRC/tests/node_session/private_inetd.sh"
SHIPPED_LINE=/usr/share/brevix/session/brevix-session.inetd
SESSION_DIR=/var/lib/brevix/session
SAM=/var/lib/brevix/sam

[ "$(id -u)" -eq 0 ] || { echo "SKIP: the check starts inetd for the account _brevix: run it as root"; exit 77; }
[ -x "$INETD" ] || { echo "SKIP: inetd (Debian package openbsd-inetd) is not installed"; exit 77; }
for shipped in /usr/bin/brevix-session "$SHIPPED_LINE" /etc/brevix/session.conf /etc/brevix/session/BREVIX.CFG \
               /usr/lib/brevix/session/brevix /usr/lib/systemd/system/brevix-session.socket; do
  [ -e "$shipped" ] || { echo "FAIL: $shipped is not installed"; exit 1; }
done

# The systemd side cannot be started where systemd does not run: its socket must at
# least be the one the guide describes.
SOCKET=/usr/lib/systemd/system/brevix-session.socket
grep -qx 'ListenStream=127.0.0.1:63010' "$SOCKET" && grep -qx 'Accept=yes' "$SOCKET" \
  || { echo "FAIL: $SOCKET does not accept connections on 127.0.0.1:63010 one by one"; cat "$SOCKET"; exit 1; }
if command -v systemd-analyze >/dev/null; then
  systemd-analyze verify "$SOCKET" /usr/lib/systemd/system/brevix-session@.service \
    || { echo "FAIL: systemd-analyze refuses the shipped socket or its service"; exit 1; }
fi

S=$(mktemp -d /tmp/nodecheckXXXXXX)
INETD_PID=""
IMPORTED=""
SAM_MODE=""
MADE_REGISTRY_DIR=""
OWNER=$(stat -c %u:%g "$SESSION_DIR")
# The callbook registry, in its place and its former one, put back as it was.
REGISTRIES=(/var/lib/samapi/samapi.conf /etc/samapi.conf)
[ -e /var/lib/samapi ] || MADE_REGISTRY_DIR=yes
for n in 0 1; do
  if [ -e "${REGISTRIES[$n]}" ]; then cp -a "${REGISTRIES[$n]}" "$S/registry.$n"; fi
done
find "$SESSION_DIR" -mindepth 1 | sort >"$S/session-files.before"
cleanup() {
  if [ -n "$INETD_PID" ]; then kill "$INETD_PID" 2>/dev/null || true; wait "$INETD_PID" 2>/dev/null || true; fi
  find "$SESSION_DIR" -mindepth 1 | sort >"$S/session-files.after"
  comm -13 "$S/session-files.before" "$S/session-files.after" | sort -r | while read -r made; do
    rm -rf -- "$made"
  done
  chown -R "$OWNER" "$SESSION_DIR"
  if [ -n "$IMPORTED" ]; then
    rm -rf -- "$SAM"
    if [ -n "$SAM_MODE" ]; then
      mkdir "$SAM" && chmod "${SAM_MODE%%:*}" "$SAM" && chown "${SAM_MODE#*:}" "$SAM"
    fi
  fi
  for n in 0 1; do
    if [ -e "$S/registry.$n" ]; then cp -a "$S/registry.$n" "${REGISTRIES[$n]}"; else rm -f -- "${REGISTRIES[$n]}"; fi
  done
  if [ -n "$MADE_REGISTRY_DIR" ]; then rm -rf -- /var/lib/samapi; fi
  rm -rf -- "$S"
}
trap cleanup EXIT

# The callbook, as the guide loads it, when the installation has none yet.
if [ ! -e "$SAM/samdb1.dat" ]; then
  if [ -d "$SAM" ]; then
    [ -z "$(ls -A "$SAM")" ] || { echo "FAIL: $SAM holds files but no callbook"; ls -la "$SAM"; exit 1; }
    SAM_MODE=$(stat -c %a:%u:%g "$SAM")
  fi
  IMPORTED=yes
  python3 "$SRC/tests/fbb_e2e/make_uls.py" "$S/uls"
  samapi import --uls "$S/uls" --release "CHECK 2026-12-20" "$SAM" >"$S/import.log" 2>&1 \
    || { echo "FAIL: samapi import"; cat "$S/import.log"; exit 1; }
  samapi load --id 153 "$SAM" >"$S/load.log" 2>&1 || { echo "FAIL: samapi load"; cat "$S/load.log"; exit 1; }
  (cd "$SAM" && SAMAPI=153 korvel "$SAM") >"$S/korvel.log" 2>&1 || true
fi

# The account of the shipped line owns the session's directory from the installation on.
for directory in "$SESSION_DIR" "$SESSION_DIR/state"; do
  [ "$(stat -c %U:%G "$directory")" = _brevix:_brevix ] \
    || { echo "FAIL: $directory belongs to $(stat -c %U:%G "$directory"), not to _brevix"; exit 1; }
done

# The shipped port when it is free, so that the guide's own try-out line can be run.
PORT=63010
if ss -ltn | grep -q "127.0.0.1:$PORT \|\*:$PORT \|0.0.0.0:$PORT "; then PORT=$(free_port); fi
grep -v '^#' "$SHIPPED_LINE" | sed "s/^127\.0\.0\.1:63010\b/127.0.0.1:$PORT/" >"$S/inetd.conf"
grep -q "^127.0.0.1:$PORT[[:space:]].*[[:space:]]_brevix[[:space:]]" "$S/inetd.conf" \
  || { echo "FAIL: the shipped inetd line is not for 127.0.0.1:63010 as _brevix:"; cat "$SHIPPED_LINE"; exit 1; }
private_inetd_possible || { echo "SKIP: a system inetd runs and no private mount namespace can be made"; exit 77; }
start_private_inetd "$S/inetd.conf" "$S/inetd.log" "$PORT" || exit 1

python3 "$SRC/tests/node_session/linbpq_client.py" --port "$PORT" --first-line "K6TEN" "C" "K6TEN" "F" "H" "B" \
  >"$S/dialogue.txt"
failures=0
for expected in "Hello John (K6TEN), welcome to the callbook of Testville." \
                "JOHN Q JACKSON" "Home BBS: not known" "C=Call  N=Name  Z=Zip" \
                "73 John, thanks for using the callbook of Testville."; do
  grep -qF -- "$expected" "$S/dialogue.txt" || { echo "FAIL: \"$expected\" not in the dialogue"; failures=1; }
done
tail -n 2 "$S/dialogue.txt" | grep -qx '<<< closed >>>' || { echo "FAIL: the session did not close"; failures=1; }
if grep -qF '<<< a line feed came from the server >>>' "$S/dialogue.txt"; then
  echo "FAIL: the shipped LINE_END=CR sent a line feed"; failures=1
fi
# The user file, made by the account the line names, holds the user with the callbook's
# first name.
[ "$(stat -c %U "$SESSION_DIR/INF.SYS" 2>/dev/null)" = _brevix ] || { echo "FAIL: no INF.SYS of _brevix"; failures=1; }
python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
sys.exit(0 if len(data) % 360 == 0 and any(data[i:i+6] == b"K6TEN\0" and data[i+139:i+144] == b"John\0"
                                           for i in range(0, len(data), 360)) else 1)' "$SESSION_DIR/INF.SYS" \
  || { echo "FAIL: INF.SYS holds no record of K6TEN named John"; failures=1; }
# docs/nodes.md's line to try the service without LinBPQ, as written there.
if [ "$PORT" = 63010 ] && command -v nc >/dev/null; then
  try_line=$(grep -o "printf 'N0CALL.*63010" /usr/share/doc/brevix/nodes.md)
  sh -c "$try_line" | tr '\r' '\n' >"$S/try.txt"
  for expected in "Hello  (N0CALL), welcome to the callbook of Testville." "Commands, one letter each:" \
                  "73 , thanks for using the callbook of Testville."; do
    grep -qF -- "$expected" "$S/try.txt" || { echo "FAIL: \"$expected\" not in the guide's try-out"; cat "$S/try.txt"; failures=1; }
  done
fi
if [ "$failures" -ne 0 ]; then
  cat "$S/dialogue.txt"
  exit 1
fi
echo "ok: a session through the shipped inetd line as _brevix:"
cat "$S/dialogue.txt"
