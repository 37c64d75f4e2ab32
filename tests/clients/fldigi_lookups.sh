#!/bin/sh
# fldigi, Debian's build, against brevix-lookupd over the test callbook, as a user sets
# it up: its settings file holds the lines docs/loggers.md gives for its callook and
# its HamQTH lookup, as written; under Xvfb a call is typed into its Call field and its
# lookup button pressed; the fields it filled are read back through its XML-RPC
# interface. fldigi connects to port 80 whatever port its base URL names, so the test
# runs in a network namespace of its own (own_network.sh), the callook mode against
# the daemon started as root, the HamQTH mode against one handed its socket as systemd
# does. Where the namespace, the display or the window cannot be had it skips (77),
# never passes.
# Usage: fldigi_lookups.sh BIN_DIR [SHOTS_DIR]; with SHOTS_DIR (and ImageMagick's
# import) each window after its lookup is kept there as a PNG.
set -eu
bin=$1
shots=${2:-}
clients=$(cd "$(dirname "$0")" && pwd)
for tool in fldigi Xvfb xdotool; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
. "$clients/own_network.sh"

# The display listens only on the namespace's own abstract socket, so no other run's
# display can be taken for it. xdotool is given a time limit: it may hang on a window
# that goes away while it looks.
DISPLAY=:1
export DISPLAY
Xvfb "$DISPLAY" -nolock -nolisten tcp -nolisten unix -screen 0 1024x768x24 2> "$work/xvfb.log" &
daemon_pids="$daemon_pids $!"
xdo() {
  timeout 10 xdotool "$@"
}
tries=0
until xdo getdisplaygeometry > /dev/null 2>&1; do
  tries=$((tries + 1))
  [ "$tries" -lt 100 ] || skip "Xvfb did not start: $(cat "$work/xvfb.log")"
  sleep 0.05
done

# The fldigi section's settings-file blocks, in the order the guide gives them.
python3 - "$clients/../../docs/loggers.md" "$work" << 'PY' || fail "docs/loggers.md has no fldigi settings"
import re, sys
doc = open(sys.argv[1]).read()
section = doc[doc.index("\n## fldigi"):]
section = section[: section.find("\n## ", 1)]
blocks = re.findall(r"```xml\n(.*?)```", section, re.S)
assert len(blocks) == 2, blocks
for name, block in zip(("callook", "hamqth"), blocks):
    open("%s/%s.xml" % (sys.argv[2], name), "w").write(block)
PY

# rpc METHOD...: each method's answer, one a line, from fldigi's XML-RPC interface.
rpc() {
  python3 - "$@" << 'PY'
import socket, sys, xmlrpc.client
socket.setdefaulttimeout(10)
fldigi = xmlrpc.client.ServerProxy("http://127.0.0.1:7362/")
for method in sys.argv[1:]:
    print(getattr(fldigi, method)())
PY
}

# run_fldigi MODE: fldigi with MODE's lines of the guide in its settings file; sets
# window and fldigi_pid.
run_fldigi() {
  config="$work/fldigi-$1"
  mkdir -p "$config"
  {
    echo "<FLDIGI_DEFS>"
    echo "<MYCALL>K1TST</MYCALL>"
    echo "<CONFIRMEXIT>0</CONFIRMEXIT>"
    cat "$work/$1.xml"
    echo "</FLDIGI_DEFS>"
  } > "$config/fldigi_def.xml"
  HOME=$work fldigi --config-dir "$config" > "$work/fldigi-$1.log" 2>&1 &
  fldigi_pid=$!
  daemon_pids="$daemon_pids $fldigi_pid"
  tries=0
  until window=$(xdo search --name '^fldigi ver' 2> /dev/null | head -n 1) && [ -n "$window" ] &&
    rpc fldigi.name > /dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -lt 300 ] || skip "fldigi's window did not come up: $(tail -n 5 "$work/fldigi-$1.log")"
    sleep 0.1
  done
}

# look_up MODE CALL NAME QTH STATE LOCATOR: CALL typed into the Call field and the
# lookup button pressed, as a user does; then fldigi's Op, Qth, St and L (locator)
# fields must be the station's.
# The places are those of fldigi 4.1's main window, relative to it.
look_up() {
  rpc log.clear > /dev/null
  xdo mousemove --window "$window" 440 59 click 1 sleep 0.2 type --delay 20 "$2"
  [ "$(rpc log.get_call)" = "$2" ] || skip "fldigi's Call field could not be typed into"
  xdo mousemove --window "$window" 315 34 click 1
  tries=0
  until [ -n "$(rpc log.get_qth)" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 50 ] || break
    sleep 0.1
  done
  got=$(rpc log.get_name log.get_qth log.get_state log.get_locator | tr '\n' '|')
  if [ -n "$shots" ] && command -v import > /dev/null; then import -window root "$shots/fldigi-$1-$2.png"; fi
  [ "$got" = "$3|$4|$5|$6|" ] || fail "fldigi's $1 lookup of $2 filled in '$got', not '$3|$4|$5|$6|'"
  echo "fldigi $1 $2: $(rpc log.get_name log.get_qth log.get_state log.get_country log.get_locator | tr '\n' '|')"
}

# K1ABC's zip code, 01101, is PO boxes only: it has no centre, so no locator.
# Each mode against one of the guide's two ways to port 80: without systemd and with.
for mode in callook:root hamqth:systemd; do
  port80_daemon "${mode#*:}"
  mode=${mode%:*}
  run_fldigi "$mode"
  look_up "$mode" K1ABC John SPRINGFIELD MA ""
  look_up "$mode" W1AW Newington NEWINGTON CT FN31pq
  look_up "$mode" VE3ABC Jane OTTAWA ON FN25dj
  kill "$fldigi_pid"
  wait "$fldigi_pid" 2> /dev/null || true
done
echo "fldigi lookups passed"
