#!/bin/sh
# samapi refresh against licence servers on 127.0.0.1: a first refresh installs the
# weekly, new dailies are applied in order, an unchanged server costs no download, every
# bad download or release is refused with the live release byte for byte as it was, and
# a certificate that does not verify is refused.
#   refresh_cases.sh BIN_DIR VERSION
set -eu
bin=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
command -v python3 > /dev/null || { echo "python3 missing: skipped"; exit 77; }
command -v openssl > /dev/null || { echo "openssl missing: skipped"; exit 77; }
. "$here/refresh_support.sh"

# Sources: this week's weekly with two dailies, next week's weekly, and one with half
# the licences.
"$bin/samapi" generate --records 2000 --seed 7 --canada 50 --zip --daily mon:20 tue:15 wed:0 "$work/gen/w0" > /dev/null
"$bin/samapi" generate --records 2040 --seed 7 --canada 50 --zip --week 1 "$work/gen/w1" > /dev/null
"$bin/samapi" generate --records 1000 --seed 7 --canada 50 --zip --week 1 "$work/gen/half" > /dev/null
serve_week "$work/gen/w0" "$work/gen/w0/l_am_wed.zip"

# --- the weekly, then the dailies as they appear, then nothing new; quiet unless
# --verbose, which shows the steps of a run with work to do and one line otherwise
refresh 0 --settings "$settings" --verbose
[ "$(stamp)" = "ULS 2025-12-14" ] || fail "first refresh gave \"$(stamp)\""
expect_in "$work/refresh.err" "samapi refresh: l_amat.zip: fetched"
expect_in "$work/refresh.err" "samapi refresh: updated: now \"ULS 2025-12-14\""
"$bin/samapi" status > "$work/status.txt" || [ $? -eq 1 ]  # 1: the sample release is weeks old
expect_in "$work/status.txt" "153 $work/sam ULS 2025-12-14 "
expect_in "$work/status.txt" "zip index current"
expect_in "$work/status.txt" ": updated, now \"ULS 2025-12-14\""
# Every request names the program and its version.
grep -v " samapi-refresh/$version\$" "$work/http.log" && fail "a request without the default User-Agent"

# A run that cannot take the lock or read the download record says why, at once, and
# follows no link in their place.
cp "$work/cache/downloads.txt" "$work/downloads.txt"
while IFS='|' read -r case file says; do
  rm -f "$work/cache/$file"
  case $case in
    held) (flock 9 && refresh 1 --settings "$settings") 9> "$work/cache/$file" ;;
    link) ln -s "$work/planted" "$work/cache/$file" && refresh 1 --settings "$settings" ;;
    fifo) mkfifo "$work/cache/$file" && refresh 1 --settings "$settings" ;;
  esac
  expect_in "$work/refresh.err" "$says"
  [ ! -e "$work/planted" ] || fail "$case $file: the link was followed"
  rm "$work/cache/$file"
done << EOF
held|.refresh.lock|samapi refresh: failed: another refresh holds $work/cache
link|.refresh.lock|samapi refresh: failed: $work/cache/.refresh.lock is a symbolic link; remove it
fifo|downloads.txt|refused: $work/cache/downloads.txt is not a regular file; remove it
link|downloads.txt|refused: $work/cache/downloads.txt is a symbolic link; remove it
EOF
cp "$work/downloads.txt" "$work/cache/downloads.txt"

cp "$work/gen/w0/l_am_mon.zip" "$srv/"
refresh 0 --settings "$settings"
[ "$(stamp)" = "ULS 2025-12-14+1" ] || fail "Monday's daily gave \"$(stamp)\""
[ ! -s "$work/refresh.err" ] && [ ! -s "$work/refresh.out" ] || fail "an update said: $(cat "$work/refresh.err")"
cp "$work/gen/w0/l_am_tue.zip" "$srv/"
refresh 0 --settings "$settings" --verbose
[ "$(stamp)" = "ULS 2025-12-14+2" ] || fail "Tuesday's daily gave \"$(stamp)\""
expect_in "$work/refresh.err" "samapi refresh: applying l_am_tue.zip"
expect_in "$work/refresh.err" "samapi refresh: l_amat.zip: unchanged on the server"

: > "$work/http.log"
refresh 0 --settings "$settings"
[ ! -s "$work/refresh.err" ] && [ ! -s "$work/refresh.out" ] || fail "nothing new said: $(cat "$work/refresh.err")"
refresh 0 --settings "$settings" --verbose
expect_in "$work/refresh.err" "samapi refresh: current: nothing newer than the live release"
[ "$(wc -l < "$work/refresh.err")" -eq 1 ] || fail "nothing new took more than one line: $(cat "$work/refresh.err")"
grep -q " 200 " "$work/http.log" && fail "an unchanged server was downloaded from again: $(cat "$work/http.log")"
# A callbook unloaded by hand is loaded again by the refresh that finds nothing newer.
"$bin/samapi" unload > /dev/null
refresh 0 --settings "$settings" --verbose
expect_in "$work/refresh.err" "current: nothing newer than the live release; loaded $work/sam under id 153;"
expect_in "$work/registry" "153 $work/sam"

# A server that sends Last-Modified and no ETag: with an empty cache everything is
# fetched once, and the next refresh asks with If-Modified-Since and gets no body.
# USER_AGENT replaces the default on every request.
(cd "$srv" && ls) > "$srv/.no-etag"
touch -d "2025-12-16 08:00:00 UTC" "$srv"/*.zip
rm -rf "$work/cache"
: > "$work/http.log"
write_settings "$settings" "http://127.0.0.1:$http_port" "USER_AGENT='K1ABC club mirror (fetch 2)'"
refresh 0 --settings "$settings" --verbose
expect_in "$work/refresh.err" "samapi refresh: current: nothing newer than the live release"
grep -v " K1ABC club mirror (fetch 2)\$" "$work/http.log" && fail "a request without USER_AGENT"
write_settings "$settings" "http://127.0.0.1:$http_port"
: > "$work/http.log"
refresh 0 --settings "$settings"
grep -q " 200 " "$work/http.log" && fail "Last-Modified alone did not spare a download: $(cat "$work/http.log")"
[ "$(grep -c " 304 " "$work/http.log")" -eq 9 ] || fail "not every file was asked for conditionally: $(cat "$work/http.log")"
rm "$srv/.no-etag"

# --check reads the settings alone: a line of an earlier version's grammar that the one
# grammar cannot take is named (exit 1), one it reads otherwise is noted, nothing runs.
: > "$work/http.log"
printf 'LIVE=%s\nTIMEOUT_SECONDS = 90\nUSER_AGENT="K1ABC mirror" # ours\n' "$work/sam" > "$work/old.conf"
status=0
"$bin/samapi" refresh --settings "$work/old.conf" --check > "$work/check.out" 2> "$work/check.err" || status=$?
[ "$status" -eq 1 ] || fail "--check of a file with a bad line exited $status"
[ "$(cat "$work/check.err")" = "samapi refresh: $work/old.conf line 2 is no NAME=value assignment" ] ||
  fail "--check named: $(cat "$work/check.err")"
[ "$(cat "$work/check.out")" = "note: $work/old.conf line 3: USER_AGENT is read as \"K1ABC mirror\"; earlier versions kept its quotes and the comment after it as part of the value
$work/old.conf: see above" ] || fail "--check said: $(cat "$work/check.out")"
"$bin/samapi" refresh --settings "$settings" --check > "$work/check.out" 2> "$work/check.err" ||
  fail "--check of good settings failed: $(cat "$work/check.err")"
[ "$(cat "$work/check.out")" = "$settings: all settings taken" ] && [ ! -s "$work/check.err" ] ||
  fail "--check of good settings said: $(cat "$work/check.out" "$work/check.err")"
[ ! -s "$work/http.log" ] || fail "--check downloaded: $(cat "$work/http.log")"
"$bin/samapi" status > "$work/status.txt" || [ $? -eq 1 ]  # 1: the sample release is weeks old
expect_in "$work/status.txt" ": current, nothing newer than the live release; licences of 2025-12-16,"

# --- refusals: each leaves the live release as it was
before=$(live_snapshot)
python3 - "$work/gen/w1/l_amat.zip" "$work/corrupt.zip" << 'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
for at in range(len(data) // 3, len(data) // 3 + 64):
    data[at] ^= 0x55
open(sys.argv[2], "wb").write(data)
PY
python3 - "$work/gen/w1" "$work/rejecting.zip" << 'PY'
import sys, zipfile
source, target = sys.argv[1:3]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as archive:
    for name in ("EN.dat", "AM.dat", "HD.dat"):
        lines = open(source + "/" + name, "rb").read().split(b"\r\n")
        if name == "HD.dat":
            lines = [b"HD|X" + line[3:] if i < 150 else line for i, line in enumerate(lines)]
        archive.writestr(name, b"\r\n".join(lines))
PY
size=$(wc -c < "$work/gen/w1/l_amat.zip")
head -c $((size / 2)) "$work/gen/w1/l_amat.zip" > "$work/truncated.zip"
printf '<html><body>Down for maintenance.</body></html>\n' > "$work/page.html"
head -c $((3 << 20)) /dev/zero > "$work/large.zip"

# korvel exits 0 on several of its failures, so the stage's zip index is judged by
# itself. Two stand-ins beside a copy of samapi show it: one that writes nothing, and
# one that leaves the live release's index, whose stamp is not the stage's.
for korvel in silent stale; do
  mkdir -p "$work/korvel-$korvel"
  cp "$bin/samapi" "$work/korvel-$korvel/samapi"
done
printf '#!/bin/sh\nexit 0\n' > "$work/korvel-silent/korvel"
printf '#!/bin/sh\ncp "%s/sam/TROQZIP.DAT" .\n' "$work" > "$work/korvel-stale/korvel"
chmod +x "$work/korvel-silent/korvel" "$work/korvel-stale/korvel"

# A download refused by its own check (or cut off) never replaces the cached weekly nor
# what the record says of it; one that passes and is refused later is cached.
cached_weekly() { sha256sum "$work/cache/l_amat.zip" | cut -c1-64; grep '^l_amat\.zip' "$work/cache/downloads.txt"; }

# case | weekly served | how it is served | korvel | extra settings | cached weekly afterwards | what the refusal says
while IFS='|' read -r case weekly fault korvel extra cached says; do
  [ -n "$case" ] || continue
  rm -f "$srv/.cut" "$srv/.stall" "$srv/.trickle" "$srv/.chunked" "$srv/.no-length"
  cp "$weekly" "$srv/l_amat.zip"
  [ -z "$fault" ] || echo l_amat.zip > "$srv/.$fault"
  write_settings "$settings" "http://127.0.0.1:$http_port" $extra
  cached_before=$(cached_weekly)
  samapi_program=$bin/samapi
  [ -z "$korvel" ] || samapi_program=$work/korvel-$korvel/samapi
  refresh 1 --settings "$settings"
  samapi_program=
  expect_in "$work/refresh.err" "$says"
  expect_in "$work/refresh.err" "; $work/sam stays \"ULS 2025-12-14+2\""
  # A cut download is tried again after RETRY_SECONDS, and once more after twice that.
  if [ "$fault" = cut ]; then
    expect_in "$work/refresh.err" "  l_amat.zip: cut short after "
    expect_in "$work/refresh.err" "; trying again in 1 s"
    expect_in "$work/refresh.err" "; trying again in 2 s"
  fi
  [ "$(live_snapshot)" = "$before" ] || fail "$case: the live release changed"
  [ ! -e "$work/sam.stage" ] || fail "$case: the stage was left behind"
  case $cached in
    kept) [ "$(cached_weekly)" = "$cached_before" ] || fail "$case: the cached weekly or its record changed" ;;
    new) cmp -s "$work/cache/l_amat.zip" "$weekly" || fail "$case: the weekly was not cached" ;;
  esac
  ls -a "$work/cache" | grep -q "\.new-" && fail "$case: a partial download was left in the cache"
done << EOF
truncated weekly|$work/truncated.zip||||kept|l_amat.zip is not a sound zip archive
corrupt archive|$work/corrupt.zip||||kept|fails its integrity check
a web page in its place|$work/page.html||||kept|refused: l_amat.zip is not a sound zip archive
half the records|$work/gen/half/l_amat.zip||||new|refused: the new release keeps 917 of the live release's 1781 records
rows rejected|$work/rejecting.zip||||new|rows read were rejected (more than 1 %)
korvel writes nothing|$work/gen/half/l_amat.zip||silent|MIN_KEPT_PERCENT=0|new|refused: korvel left no zip index current for the new release
korvel leaves another index|$work/gen/half/l_amat.zip||stale|MIN_KEPT_PERCENT=0|new|refused: korvel left no zip index current for the new release
cut mid-download|$work/gen/w1/l_amat.zip|cut||RETRY_SECONDS=1|kept|cannot download l_amat.zip
server stalls|$work/gen/w1/l_amat.zip|stall||TIMEOUT_SECONDS=1|kept|cannot download l_amat.zip
a byte every 0.9 s|$work/gen/w1/l_amat.zip|trickle||DOWNLOAD_DEADLINE_SECONDS=2|kept|l_amat.zip: not complete within DOWNLOAD_DEADLINE_SECONDS (2 s) after
too large, with its length|$work/large.zip|||MAX_DOWNLOAD_MIB=2|kept|l_amat.zip: larger than MAX_DOWNLOAD_MIB (2 MiB)
too large, chunked|$work/large.zip|chunked||MAX_DOWNLOAD_MIB=2|kept|l_amat.zip: larger than MAX_DOWNLOAD_MIB (2 MiB)
too large, to the close|$work/large.zip|no-length||MAX_DOWNLOAD_MIB=2|kept|l_amat.zip: larger than MAX_DOWNLOAD_MIB (2 MiB)
EOF
"$bin/samapi" status > "$work/status.txt" || [ $? -eq 1 ]  # 1: the sample release is weeks old
expect_in "$work/status.txt" ": refused, cannot download l_amat.zip"

# The cut download was tried three times.
[ "$(grep -c '^/l_amat.zip 200' "$work/http.log")" -ge 3 ] || fail "fewer than three tries: $(cat "$work/http.log")"

# A refresh that fails (no korvel beside samapi) is a problem in status too.
rm -f "$srv/.cut" "$srv/.stall" "$srv/.trickle" "$srv/.chunked" "$srv/.no-length"
cp "$work/gen/half/l_amat.zip" "$srv/l_amat.zip"
write_settings "$settings" "http://127.0.0.1:$http_port" MIN_KEPT_PERCENT=0
mkdir -p "$work/korvel-missing"
cp "$bin/samapi" "$work/korvel-missing/samapi"
samapi_program=$work/korvel-missing/samapi
refresh 1 --settings "$settings"
samapi_program=
expect_in "$work/refresh.err" "samapi refresh: building the zip index with korvel"
"$bin/samapi" status > "$work/status.txt" || [ $? -eq 1 ]
expect_in "$work/status.txt" " UTC failed: cannot run $work/korvel-missing/korvel"
[ "$(live_snapshot)" = "$before" ] || fail "a failed refresh changed the live release"

# --force takes the half-sized weekly once; the next refresh finds it current. It is
# still the cached weekly that the refused downloads since left alone, so it is not
# fetched again.
rm -f "$srv/.cut" "$srv/.stall"
cp "$work/gen/half/l_amat.zip" "$srv/l_amat.zip"
write_settings "$settings" "http://127.0.0.1:$http_port"
: > "$work/http.log"
refresh 0 --settings "$settings" --force --verbose
grep -q '^/l_amat.zip 304 ' "$work/http.log" || fail "the cached weekly was lost: $(cat "$work/http.log")"
expect_in "$work/refresh.err" "--force: the new release keeps"
[ "$(stamp)" = "ULS 2025-12-21" ] || fail "--force gave \"$(stamp)\""
refresh 0 --settings "$settings" --verbose
expect_in "$work/refresh.err" "current: nothing newer"

# --- validators: an ETag longer than a server's header limit (8 KiB here) would be
# refused when sent back, so none over 1 KiB is kept; a conditional request the server
# refuses all the same (a limit of 512 bytes for a 900-byte ETag) drops the validators
# and the file is fetched whole at once.
echo "l_amat.zip 9000" > "$srv/.long-etag"
rm -rf "$work/cache"
refresh 0 --settings "$settings"
awk -F '\t' 'length($3) > 1024 || length($4) > 1024' "$work/cache/downloads.txt" | grep -q . &&
  fail "a validator over 1 KiB was kept"
: > "$work/http.log"
refresh 0 --settings "$settings"
grep -q '^/l_amat.zip 304 ' "$work/http.log" || fail "no conditional request for l_amat.zip: $(cat "$work/http.log")"
echo "l_amat.zip 900" > "$srv/.long-etag"
rm -rf "$work/cache"
refresh 0 --settings "$settings"
echo 512 > "$srv/.header-limit"
: > "$work/http.log"
refresh 0 --settings "$settings"
[ "$(grep '^/l_amat.zip ' "$work/http.log" | cut -d' ' -f2 | tr '\n' ' ')" = "400 200 " ] ||
  fail "a refused conditional request was not followed by a whole one: $(cat "$work/http.log")"
rm "$srv/.long-etag" "$srv/.header-limit"

# --- certificates: the server's must verify against CA_FILE (or the system's)
tls=$work/tls
mkdir -p "$tls"
for ca in good other; do
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=test $ca CA" \
    -keyout "$tls/$ca-ca.key" -out "$tls/$ca-ca.pem" 2> /dev/null
done
openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$tls/server.key" -out "$tls/server.csr" 2> /dev/null
printf 'subjectAltName=IP:127.0.0.1\n' > "$tls/san.ext"
openssl x509 -req -in "$tls/server.csr" -CA "$tls/good-ca.pem" -CAkey "$tls/good-ca.key" -CAcreateserial \
  -days 2 -extfile "$tls/san.ext" -out "$tls/server.pem" 2> /dev/null
start_server https "$srv" --cert "$tls/server.pem" --key "$tls/server.key"
rm -rf "$work/sam" "$work/cache" "$work/sam.last-refresh"
: > "$work/registry"
for ca_file in "$tls/other-ca.pem" ""; do
  write_settings "$settings" "https://127.0.0.1:$https_port" "CA_FILE=$ca_file"
  refresh 1 --settings "$settings"
  expect_in "$work/refresh.err" "cannot download l_amat.zip"
  expect_in "$work/refresh.err" "certificate"
  [ ! -e "$work/sam" ] || fail "a release was made from a server whose certificate did not verify"
done
[ ! -s "$work/https.log" ] || fail "a request passed a failed handshake: $(cat "$work/https.log")"
# A verified server that sends the weekly on to plain HTTP: nothing would be verified
# there, so the redirect is not followed.
write_settings "$settings" "https://127.0.0.1:$https_port" "CA_FILE=$tls/good-ca.pem"
cp "$srv/l_amat.zip" "$srv/moved.zip"
echo "l_amat.zip http://127.0.0.1:$http_port/moved.zip" > "$srv/.redirect"
: > "$work/http.log"
refresh 1 --settings "$settings"
expect_in "$work/refresh.err" "cannot download l_amat.zip"
grep -q moved.zip "$work/http.log" && fail "a redirect from HTTPS to plain HTTP was followed"
[ ! -e "$work/sam" ] || fail "a release was made from a file redirected to plain HTTP"
rm "$srv/.redirect"
refresh 0 --settings "$settings"
[ "$(stamp)" = "ULS 2025-12-21" ] || fail "the verified server gave \"$(stamp)\""

# --- settings: read literally, unknown keys and bad values refused
while IFS='|' read -r line says; do
  printf '%s\n' "$line" > "$work/bad.conf"
  refresh 1 --settings "$work/bad.conf"
  expect_in "$work/refresh.err" "$says"
done << EOF
LIFE=/tmp/x|bad.conf line 1: unknown setting "LIFE"
LIVE=sam|bad.conf line 1: LIVE must be an absolute path, such as /var/lib/brevix/sam
MIN_KEPT_PERCENT=101|MIN_KEPT_PERCENT must be a whole number from 0 to 100
ULS_DAILY_URL=http://127.0.0.1/l_am_mon.zip|ULS_DAILY_URL needs %a
just words|bad.conf line 1 is no NAME=value assignment
EOF
refresh 1 --settings "$work/missing.conf"
expect_in "$work/refresh.err" "cannot read the settings file $work/missing.conf"
# status still lists the callbooks, and names the settings it cannot read as a problem.
"$bin/samapi" status --settings "$work/bad.conf" > "$work/status.txt" && fail "status took bad settings"
expect_in "$work/status.txt" "problem: $work/bad.conf line 1 is no NAME=value assignment"
expect_in "$work/status.txt" "153 $work/sam ULS 2025-12-21 "
echo "refresh cases passed"
