#!/bin/sh
# Eight days of unattended refreshes on a fixed clock, as the timer runs them, saying
# nothing while all goes well: the weekly on Sunday, one daily each day to Saturday,
# the next Sunday's weekly and two of its dailies. The live release ends equal to a direct import of the last weekly plus
# its dailies, and `samapi status` tells when the last refresh ran and how old the
# licences are. Then the weeks after: dailies that no longer follow on from the live
# release, the weekly that mends it, and a cut-short weekly, each as `samapi status`
# reports it.
#   week_simulation.sh BIN_DIR
set -eu
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
command -v python3 > /dev/null || { echo "python3 missing: skipped"; exit 77; }
. "$here/refresh_support.sh"
require_fake_clock
export TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1

"$bin/samapi" generate --records 3000 --seed 11 --canada 40 --zip \
  --daily mon:30 tue:30 wed:30 thu:30 fri:30 sat:30 sun:0 "$work/gen/w0" > /dev/null
"$bin/samapi" generate --records 3050 --seed 11 --canada 40 --zip --week 1 \
  --daily mon:30 tue:30 "$work/gen/w1" > /dev/null
# The days go by on the fixed clock: the stale report judges by the shipped threshold.
max_refresh_age_days=8
serve_week "$work/gen/w0" "$work/gen/w0/l_am_sun.zip"

# day | file published that morning (week/name) | stamp after the refresh at 05:00
while IFS='|' read -r day published expected; do
  [ -n "$day" ] || continue
  cp "$work/gen/$published" "$srv/"
  status=0
  at_time "$day 05:00:00" "$bin/samapi" refresh --settings "$settings" > "$work/refresh.out" 2> "$work/refresh.err" ||
    status=$?
  [ "$status" -eq 0 ] || { cat "$work/refresh.err" >&2; fail "$day: exit $status"; }
  [ "$(stamp)" = "$expected" ] || { cat "$work/refresh.err" >&2; fail "$day: \"$(stamp)\", expected \"$expected\""; }
  # Nothing for cron to mail on a day all went well.
  [ ! -s "$work/refresh.err" ] && [ ! -s "$work/refresh.out" ] ||
    fail "$day: the refresh said: $(cat "$work/refresh.out" "$work/refresh.err")"
  echo "$day: $(stamp)"
done << EOF
2025-12-14|w0/l_amat.zip|ULS 2025-12-14
2025-12-15|w0/l_am_mon.zip|ULS 2025-12-14+1
2025-12-16|w0/l_am_tue.zip|ULS 2025-12-14+2
2025-12-17|w0/l_am_wed.zip|ULS 2025-12-14+3
2025-12-18|w0/l_am_thu.zip|ULS 2025-12-14+4
2025-12-19|w0/l_am_fri.zip|ULS 2025-12-14+5
2025-12-20|w0/l_am_sat.zip|ULS 2025-12-14+6
2025-12-21|w1/l_amat.zip|ULS 2025-12-21
2025-12-22|w1/l_am_mon.zip|ULS 2025-12-21+1
2025-12-23|w1/l_am_tue.zip|ULS 2025-12-21+2
EOF

at_time "2025-12-24 12:00:00" "$bin/samapi" status > "$work/status.txt"
# The fake clock runs on from 05:00:00, so a slow machine may finish a second or two later.
grep -qE '^    last refresh 2025-12-23 05:00:[0-5][0-9] UTC: updated, now "ULS 2025-12-21\+2"' "$work/status.txt" || {
  cat "$work/status.txt" >&2
  fail "no last refresh of 2025-12-23 05:00 in samapi status"
}
expect_in "$work/status.txt" ", was \"ULS 2025-12-21+1\"; licences of 2025-12-23, 1 day old"

# The same release built by hand from the last weekly and its dailies.
direct=$work/direct
"$bin/samapi" import --uls "$work/gen/w1/l_amat.zip" --canada "$work/gen/w1/amateur_delim.zip" "$direct" > /dev/null
"$bin/samapi" update "$direct" "$work/gen/w1/l_am_mon.zip" "$work/gen/w1/l_am_tue.zip" > /dev/null
for file in samdb1.dat samdbx.dat samdbi.dat samdbb.dat; do
  cmp -s "$work/sam/$file" "$direct/$file" || fail "$file differs from a direct import"
done
dump() { sqlite3 "$1" .dump; }
for db in callbook.sqlite callbook-dailies.sqlite licences.db licences-dailies.db; do
  [ "$(dump "$work/sam/$db")" = "$(dump "$direct/$db")" ] || fail "$db differs from a direct import"
done
# status_at EXPECTED_EXIT TIME: samapi status on the fixed clock, into $work/status.txt.
status_at() {
  status=0
  at_time "$2" "$bin/samapi" status --settings "$settings" > "$work/status.txt" || status=$?
  [ "$status" -eq "$1" ] || { cat "$work/status.txt" >&2; fail "samapi status at $2 exited $status, expected $1"; }
}
status_at 0 "2025-12-24 12:00:00"

# The machine is off for a week while the weekly stays as it was: Monday's and
# Tuesday's dailies of the week after no longer follow on from the live release. Its
# refresh applies nothing and waits for the next weekly; that is no problem yet, but
# the wait is no success either, and nine days on the refresh and status say so.
"$bin/samapi" generate --records 3100 --seed 11 --canada 40 --zip --week 2 --daily mon:30 tue:30 "$work/gen/w2" \
  > /dev/null
cp "$work/gen/w2/l_am_mon.zip" "$work/gen/w2/l_am_tue.zip" "$srv/"
at_time "2025-12-30 05:00:00" "$bin/samapi" refresh --settings "$settings" > "$work/refresh.out" 2> "$work/refresh.err" ||
  { cat "$work/refresh.err" >&2; fail "2025-12-30: the refresh failed"; }
[ "$(stamp)" = "ULS 2025-12-21+2" ] || fail "2025-12-30: dailies past a gap gave \"$(stamp)\""
[ ! -s "$work/refresh.err" ] && [ ! -s "$work/refresh.out" ] || fail "2025-12-30: $(cat "$work/refresh.err")"
status_at 0 "2025-12-30 12:00:00"
expect_in "$work/status.txt" "UTC: waiting, l_am_mon.zip of 2025-12-29 does not follow on from the licences of \
2025-12-23 (the dailies between are gone): the dailies wait for the next weekly"
# Nine days after the licences the mirror still serves the same files: the refresh says
# in one line that the callbook is stale and exits 1, so that cron mails it, though it
# found nothing new; the day's second run says nothing, the next day's run says it again
# though the timer's random delay puts it 22 hours on; status gives the same age.
stale_line="samapi refresh: stale: the release \"ULS 2025-12-21+2\" holds licences of 2025-12-23, 9 days old \
(more than MAX_REFRESH_AGE_DAYS, 8) in $work/sam; the last refresh: waiting, l_am_mon.zip of 2025-12-29 does not \
follow on from the licences of 2025-12-23 (the dailies between are gone): the dailies wait for the next weekly"
for run in "2026-01-01 05:00:00|$stale_line" "2026-01-01 11:00:00|" \
  "2026-01-02 03:00:00|$(printf '%s' "$stale_line" | sed 's/, 9 days old/, 10 days old/')"; do
  status=0
  at_time "${run%%|*}" "$bin/samapi" refresh --settings "$settings" > "$work/refresh.out" 2> "$work/refresh.err" ||
    status=$?
  [ "$status" -eq 1 ] || { cat "$work/refresh.err" >&2; fail "${run%%|*}: a stale callbook gave exit $status"; }
  [ "$(cat "$work/refresh.out" "$work/refresh.err")" = "${run#*|}" ] ||
    fail "${run%%|*}: the refresh said \"$(cat "$work/refresh.out" "$work/refresh.err")\", expected \"${run#*|}\""
done
status_at 1 "2026-01-01 12:00:00"
expect_in "$work/status.txt" "problem: id 153: the last successful refresh was on 2025-12-23 05:00:"
expect_in "$work/status.txt" " UTC, more than 8 days ago"
expect_in "$work/status.txt" "problem: id 153: the release \"ULS 2025-12-21+2\" holds licences of 2025-12-23, 9 days old \
(more than MAX_REFRESH_AGE_DAYS, 8)"
expect_in "$work/status.txt" "; licences of 2025-12-23, 9 days old"
sed -i 's/^MAX_REFRESH_AGE_DAYS=.*/MAX_REFRESH_AGE_DAYS=10/' "$settings"
status_at 0 "2026-01-01 12:00:00"

# The next weekly mends everything; a cut-short weekly a week later is refused, shown
# with the step that refused it, and status reports the refusal until a refresh succeeds.
"$bin/samapi" generate --records 3100 --seed 11 --canada 40 --zip --week 3 "$work/gen/w3" > /dev/null
cp "$work/gen/w3/l_amat.zip" "$srv/"
at_time "2026-01-04 05:00:00" "$bin/samapi" refresh --settings "$settings" 2> "$work/refresh.err" ||
  { cat "$work/refresh.err" >&2; fail "2026-01-04: the weekly was not taken"; }
[ "$(stamp)" = "ULS 2026-01-04" ] || fail "2026-01-04: \"$(stamp)\""
[ ! -s "$work/refresh.err" ] || fail "2026-01-04: a new weekly, and the refresh said: $(cat "$work/refresh.err")"
status_at 0 "2026-01-04 12:00:00"
head -c 5000 "$work/gen/w3/l_amat.zip" > "$srv/l_amat.zip"
status=0
at_time "2026-01-11 05:00:00" "$bin/samapi" refresh --settings "$settings" 2> "$work/refresh.err" || status=$?
[ "$status" -eq 1 ] || { cat "$work/refresh.err" >&2; fail "2026-01-11: a cut-short weekly gave exit $status"; }
expect_in "$work/refresh.err" "samapi refresh: l_amat.zip: fetched 5000 bytes"
expect_in "$work/refresh.err" "samapi refresh: refused: l_amat.zip is not a sound zip archive"
status_at 1 "2026-01-11 12:00:00"
expect_in "$work/status.txt" "problem: id 153: the refresh of 2026-01-11 05:00:"
expect_in "$work/status.txt" " UTC was refused: l_amat.zip is not a sound zip archive"
[ "$(grep -c '^problem:' "$work/status.txt")" -eq 1 ] || { cat "$work/status.txt" >&2; fail "more than the refusal"; }
echo "week simulation passed"
