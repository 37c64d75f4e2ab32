#!/bin/sh
# A refresh killed (SIGKILL) while it builds the next release, and one killed in a
# download: the live release stays, the outcome record says the run was interrupted,
# `samapi status` names everything the run left with its size, and the next refresh
# clears it. While a run
# holds the cache its stage is no leftover, and status says a refresh is under way.
#   refresh_killed.sh BIN_DIR
set -eu
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
command -v python3 > /dev/null || { echo "python3 missing: skipped"; exit 77; }
. "$here/refresh_support.sh"

"$bin/samapi" generate --records 2000 --seed 7 --canada 20 --zip "$work/gen/w0" > /dev/null
"$bin/samapi" generate --records 40000 --seed 7 --canada 20 --zip --week 1 "$work/gen/w1" > /dev/null
"$bin/samapi" generate --records 10 --seed 7 --zip --daily sun:0 "$work/gen/empty" > /dev/null
serve_week "$work/gen/w0" "$work/gen/empty/l_am_sun.zip"
refresh 0 --settings "$settings"
before=$(live_snapshot)

# kill_when PATTERN: a refresh, killed as soon as a path matching PATTERN appears.
kill_when() {
  python3 - "$bin/samapi" "$settings" "$1" << 'PY'
import glob, os, signal, subprocess, sys, time
samapi, settings, pattern = sys.argv[1:4]
run = subprocess.Popen([samapi, "refresh", "--settings", settings], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
deadline = time.monotonic() + 60
while not glob.glob(pattern) and run.poll() is None and time.monotonic() < deadline:
    time.sleep(0.001)
if run.poll() is not None:
    sys.exit("the refresh ended (exit %d) before %s appeared" % (run.returncode, pattern))
os.kill(run.pid, signal.SIGKILL)
run.wait()
PY
}

# The next weekly, and the run killed as soon as its stage appears beside the release.
cp "$work/gen/w1/l_amat.zip" "$srv/"
kill_when "$work/sam.stage*"
[ "$(live_snapshot)" = "$before" ] || fail "the killed refresh changed the live release"
leftovers=$(cd "$work" && ls -d sam.stage*)
[ -n "$leftovers" ] || fail "the killed refresh left no stage to find"
grep -qx "result = interrupted" "$work/sam.last-refresh" ||
  { cat "$work/sam.last-refresh" >&2; fail "the outcome record does not say the run was interrupted"; }

status=0
"$bin/samapi" status --settings "$settings" > "$work/status.txt" || status=$?
[ "$status" -eq 1 ] || { cat "$work/status.txt" >&2; fail "status after a killed refresh exited $status"; }
expect_in "$work/status.txt" "UTC: interrupted, it started and never finished: killed, or the machine stopped"
expect_in "$work/status.txt" " UTC was interrupted: it started and never finished"
for leftover in $leftovers; do
  grep -qE "^problem: id 153: $work/$leftover \([0-9.]+ (bytes|KB|MB)\) is left over from a refresh that did not finish; remove it$" \
    "$work/status.txt" || { cat "$work/status.txt" >&2; fail "status does not name $leftover with its size"; }
done

# A run under way (it holds the cache's lock) has a stage that is no leftover.
mkdir -p "$work/sam.stage"
python3 - "$work/cache/.refresh.lock" "$bin/samapi" "$settings" "$work/running.txt" << 'PY'
import fcntl, subprocess, sys
lock, samapi, settings, out = sys.argv[1:5]
with open(lock, "a") as held:
    fcntl.flock(held, fcntl.LOCK_EX)
    with open(out, "w") as text:
        subprocess.run([samapi, "status", "--settings", settings], stdout=text)
PY
expect_in "$work/running.txt" "    refresh under way since "
if grep -q "$work/sam.stage (" "$work/running.txt" || grep -q "was interrupted" "$work/running.txt"; then
  cat "$work/running.txt" >&2
  fail "status takes a refresh under way for an interrupted one"
fi

# A run killed in a download leaves the file it was receiving in the cache.
python3 -c '
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as daily:
    for name in ("EN.dat", "AM.dat", "HD.dat"):
        daily.writestr(zipfile.ZipInfo(name, (2025, 12, 22, 6, 0, 0)), b"")' "$srv/l_am_mon.zip"
echo l_am_mon.zip > "$srv/.trickle"
kill_when "$work/cache/l_am_mon.zip.new-*"
rm "$srv/.trickle"
"$bin/samapi" status --settings "$settings" > "$work/status.txt" || true
grep -qE "^problem: id 153: $work/cache/l_am_mon.zip.new-.{6} \([0-9.]+ (bytes|KB)\) is left over from a refresh that did not finish; remove it$" \
  "$work/status.txt" || { cat "$work/status.txt" >&2; fail "status does not name the download cut short"; }

refresh 0 --settings "$settings"
[ -z "$(ls "$work/cache" | grep '\.new-')" ] || fail "the next refresh left $(ls "$work/cache")"
[ "$(stamp)" = "ULS 2025-12-21" ] || fail "the refresh after the kill gave \"$(stamp)\""
[ -z "$(cd "$work" && ls -d sam.stage* 2> /dev/null)" ] || fail "the next refresh left $(cd "$work" && ls -d sam.stage*)"
"$bin/samapi" status --settings "$settings" > "$work/status.txt" || { cat "$work/status.txt" >&2; fail "status after the next refresh"; }
echo "refresh killed: passed"
