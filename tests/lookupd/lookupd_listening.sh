#!/bin/sh
# Where brevix-lookupd gets its sockets and whose rights it keeps: started as root it
# binds port 80 and then runs as _brevix with no way back; started as another user it
# serves the addresses it may bind and names the one it may not; under socket
# activation (systemd-socket-activate hands the socket as systemd does) it answers on
# the socket handed to it and binds only what else LISTEN names; sockets meant for
# another process (LISTEN_PID) are left alone; the socket drop-ins docs/loggers.md
# gives are taken by systemd and answer. Usage: lookupd_listening.sh BIN_DIR.
set -eu
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lookupd_support.sh"

[ "$(id -u)" -eq 0 ] || { echo "SKIP: binding port 80 and giving up root take a run as root"; exit 77; }
command -v systemd-socket-activate > /dev/null || { echo "SKIP: systemd-socket-activate is not installed"; exit 77; }

build_release "$work/sam" "LK 1"
"$bin/samapi" load "$work/sam" > /dev/null || fail "samapi load"

# A loopback address of this run's own, so that port 80 is free whatever else runs.
low="127.$((($$ / 250) % 250 + 2)).$(($$ % 250 + 2)).80"

# launch NAME COMMAND...: COMMAND started in the background with settings file
# $work/NAME.conf (made from the rest of the lines on standard input).
launch() {
  name=$1
  shift
  { echo "LINE_LISTEN="; echo "export SAMAPI_REGISTRY=$SAMAPI_REGISTRY"; cat; } > "$work/$name.conf"
  "$@" --config "$work/$name.conf" 2> "$work/$name.log" &
  launched=$!
  daemon_pids="$daemon_pids $launched"
}

# answers URL NAME: the callook answer for W1AW came from URL, else the test fails.
answers() {
  tries=0
  until curl -s --max-time 2 "$1/W1AW/json" 2> /dev/null | grep -q '"callsign": *"W1AW"'; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || fail "$2: no answer from $1: $(cat "$work/$2.log")"
    sleep 0.05
  done
}

# Started as root: port 80 bound, then every user and group id _brevix's, its group
# alone, no capability left.
high=$(free_port)
launch root "$bin/brevix-lookupd" << CONF
LISTEN="$low:80 127.0.0.1:$high"
CONF
answers "http://$low" root
answers "http://127.0.0.1:$high" root
uid=$(id -u _brevix)
gid=$(id -g _brevix)
status=/proc/$launched/status
for want in "Uid:	$uid	$uid	$uid	$uid" "Gid:	$gid	$gid	$gid	$gid" "Groups:	$gid " \
  "CapEff:	0000000000000000" "CapPrm:	0000000000000000"; do
  grep -q "^$want" "$status" || fail "root: the daemon kept more than _brevix's rights: $(grep -E '^(Uid|Gid|Groups|Cap)' "$status")"
done
kill "$launched"

# Started as nobody: the high port answers, port 80 is named as refused.
high=$(free_port)
launch nobody setpriv --reuid=nobody --regid=nogroup --clear-groups "$bin/brevix-lookupd" << CONF
LISTEN="$low:80 127.0.0.1:$high"
CONF
answers "http://127.0.0.1:$high" nobody
grep -q "cannot listen on $low:80: Permission denied" "$work/nobody.log" || fail "nobody: port 80 not named: $(cat "$work/nobody.log")"
kill "$launched"

# Socket activation: the handed socket answers, and of LISTEN only the address the
# socket does not hold is bound (a second bind of the handed one would be refused).
handed=$(free_port)
more=$(free_port)
launch activated systemd-socket-activate -l "127.0.0.1:$handed" "$bin/brevix-lookupd" << CONF
LISTEN="127.0.0.1:$handed 127.0.0.1:$more"
CONF
answers "http://127.0.0.1:$handed" activated
answers "http://127.0.0.1:$more" activated
grep -q "HTTP on 127.0.0.1:$handed 127.0.0.1:$more (handed by systemd)" "$work/activated.log" &&
  ! grep -q "cannot listen" "$work/activated.log" || fail "activated: $(cat "$work/activated.log")"
kill "$launched"

# Sockets named for another process: LISTEN is bound as without systemd.
foreign=$(free_port)
own=$(free_port)
launch foreign python3 -c '
import os, socket, sys
s = socket.socket()
s.bind(("127.0.0.1", int(sys.argv[1])))
s.listen()
os.dup2(s.fileno(), 3)
os.environ.update(LISTEN_FDS="1", LISTEN_PID="1")
os.execv(sys.argv[2], sys.argv[2:])
' "$foreign" "$bin/brevix-lookupd" << CONF
LISTEN=127.0.0.1:$own
CONF
answers "http://127.0.0.1:$own" foreign
[ "$(curl -s --max-time 1 -o /dev/null -w '%{http_code}' "http://127.0.0.1:$foreign/W1AW/json")" = 000 ] ||
  fail "foreign: the daemon answered on a socket meant for another process"
# The drop-ins of docs/loggers.md as written, the addresses made this run's own:
# systemd-analyze verify takes each without a word, and the daemon answers on every
# address of the socket and a drop-in on it. (IPAddressAllow is systemd's to enforce.)
python3 - "$here/../../docs/loggers.md" "$work" << 'PY'
import re, sys
for i, block in enumerate(re.findall(r"```ini\n(.*?)```", open(sys.argv[1]).read(), re.S)):
    open("%s/dropin%d.conf" % (sys.argv[2], i), "w").write(block)
PY
ls "$work"/dropin*.conf > /dev/null 2>&1 || fail "docs/loggers.md has no socket drop-in"
for dropin in "$work"/dropin*.conf; do
  name=$(basename "$dropin" .conf)
  lan=$(free_port)
  units="$work/$name.units"
  mkdir -p "$units"
  sed "s|/usr/bin/brevix-lookupd|$bin/brevix-lookupd|" "$here/../../lookupd/etc/brevix-lookupd.service" > "$units/brevix-lookupd.service"
  sed "s/127\.0\.0\.1:8073/127.0.0.1:$(free_port)/" "$here/../../lookupd/etc/brevix-lookupd.socket" > "$units/brevix-lookupd.socket"
  unit=brevix-lookupd.socket
  head -n 1 "$dropin" | grep -qx '\[Service\]' && unit=brevix-lookupd.service
  mkdir -p "$units/$unit.d"
  sed -e "s/127\.0\.[01]\.[0-9]*:80\b/$low:80/" -e "s/192\.168\.1\.10:8073/127.0.0.1:$lan/" "$dropin" > "$units/$unit.d/override.conf"
  SYSTEMD_UNIT_PATH="$units:" systemd-analyze verify --man=no "$unit" > "$work/$name.verify" 2>&1 &&
    [ ! -s "$work/$name.verify" ] || fail "$name: systemd-analyze verify: $(cat "$work/$name.verify")"
  [ "$unit" = brevix-lookupd.socket ] || continue
  addresses=$(sed -n 's/^ListenStream=//p' "$units/brevix-lookupd.socket" "$units/$unit.d/override.conf")
  set --
  for address in $addresses; do set -- "$@" -l "$address"; done
  launch "$name" systemd-socket-activate "$@" "$bin/brevix-lookupd" << CONF
LISTEN=
CONF
  for address in $addresses; do answers "http://$address" "$name"; done
  kill "$launched"
  wait "$launched" 2> /dev/null || true
done

echo "PASS: port 80 as root then _brevix; nobody's refusal named; socket activation; LISTEN_PID honoured; the guide's drop-ins"
