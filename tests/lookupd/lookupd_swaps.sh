#!/bin/sh
# 200 clients ask brevix-lookupd while samapi swap puts 8 releases in place one after
# the other: every answer must come whole from one release (the release it names holds
# the address it gives), none may fail, and the last release must answer at the end,
# without a restart. Then, between answers, the daemon holds no lock a swap waits for,
# and a release imported in place or another directory registered under the id
# answers soon after, without a request to tell it. Usage: lookupd_swaps.sh BIN_DIR.
set -eu
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lookupd_support.sh"

build_release "$work/sam" "LK 1" "1 MAIN ST"
for n in 2 3 4 5 6 7 8 9; do build_release "$work/stage$n" "LK $n" "$n MAIN ST"; done
"$bin/samapi" load "$work/sam" > /dev/null || fail "samapi load"
start_daemon MAX_CONNECTIONS=512 MAX_CONNECTIONS_PER_ADDRESS=512 ANSWERS_PER_SECOND=1000000

python3 - "$http_port" "$bin/samapi" "$work" << 'PY' || fail "answers during the swaps"
import http.client, json, subprocess, sys, threading, time
port, samapi, work = int(sys.argv[1]), sys.argv[2], sys.argv[3]
stop = threading.Event()
lock = threading.Lock()
counts = {"answers": 0, "wrong": 0, "failed": 0}
seen = set()

def client():
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    while not stop.is_set():
        try:
            connection.request("GET", "/api/v1/call/K1ABC")
            response = connection.getresponse()
            body = response.read()
        except Exception:
            connection.close()
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
            with lock:
                counts["failed"] += 1
            continue
        with lock:
            counts["answers"] += 1
            if response.status != 200:
                counts["failed"] += 1
                continue
            answer = json.loads(body)
            n = answer["release"].split()[1]
            seen.add(n)
            if answer["address"]["street"] != n + " MAIN ST":
                counts["wrong"] += 1

threads = [threading.Thread(target=client) for _ in range(200)]
for t in threads:
    t.start()
time.sleep(0.5)
for n in range(2, 10):
    subprocess.run([samapi, "swap", "%s/stage%d" % (work, n), "%s/sam" % work], check=True, stdout=subprocess.DEVNULL)
    time.sleep(0.4)
stop.set()
for t in threads:
    t.join()
# The daemon takes a swap up off the request path, so the last one may still be on
# its way when the clients stop: it must answer within 5 s.
connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
deadline = time.monotonic() + 5
while True:
    connection.request("GET", "/api/v1/call/K1ABC")
    last = json.loads(connection.getresponse().read())
    if last["release"] == "LK 9" or time.monotonic() > deadline:
        break
    time.sleep(0.05)
print("answers %(answers)d, wrong %(wrong)d, failed %(failed)d" % counts, "releases seen", sorted(seen))
assert counts["wrong"] == 0 and counts["failed"] == 0, counts
assert last["release"] == "LK 9", last["release"]
assert len(seen) >= 5, seen
PY

# wait_for_release STAMP: the daemon answers from release STAMP within 5 s.
wait_for_release() {
  tries=0
  until [ "$(curl -s "http://$http/api/v1/call/K1ABC" | jq -r .release)" = "$1" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || fail "release $1 is not taken up: $(tail -3 "$work/daemon.$http_port.log")"
    sleep 0.05
  done
}
# wait_for_log TEXT WHAT: the daemon's log says TEXT within 5 s; it is written just after
# the release is taken up, so an answer from it can come first.
wait_for_log() {
  tries=0
  until grep -q "$1" "$work/daemon.$http_port.log"; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || fail "$2: $(tail -2 "$work/daemon.$http_port.log")"
    sleep 0.05
  done
}
flock --nonblock --exclusive "$work/sam" true || fail "the daemon holds its release locked between answers"
build_release "$work/sam" "LK 10" "10 MAIN ST"
wait_for_release "LK 10"
build_release "$work/other" "LK 11" "11 MAIN ST"
"$bin/samapi" load "$work/other" > /dev/null || fail "samapi load of another directory"
wait_for_release "LK 11"
wait_for_log 'answering from release "LK 11"' "the new registration is not logged"
# A registration of a directory that holds no callbook leaves the release in place
# answering, and the log says why it was not taken up.
mkdir "$work/empty"
echo "153 $work/empty" > "$work/registry.new" && mv "$work/registry.new" "$SAMAPI_REGISTRY"
wait_for_log "LK 11\" of $work/other; the callbook in $work/empty cannot be opened" \
  "a registration that cannot be opened is not logged"
wait_for_release "LK 11"
# A release written before the place tables answers as before, without positions, and
# the log says so.
build_release "$work/placeless" "LK 12"
rm "$work/placeless/places.txt"
"$bin/samapi" load "$work/placeless" > /dev/null || fail "samapi load of a release without place tables"
wait_for_release "LK 12"
wait_for_log 'release "LK 12" of [^ ]* (without place tables' "a release without place tables is not logged"
[ "$(curl -s "http://$http/api/v1/call/W1AW" | jq -r '.location.geoloc, .name' | tr '\n' ' ')" = "none NEWINGTON ARC " ] ||
  fail "a release without place tables: $(curl -s "http://$http/api/v1/call/W1AW")"
echo "lookupd swaps passed"
