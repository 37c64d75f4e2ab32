#!/bin/sh
# samapi refresh against a broken or hostile mirror: a licence row dated in the future
# is rejected and cannot freeze the callbook, and a live release that such a row dated
# before is replaced by the next honest weekly.
#   refresh_guards.sh BIN_DIR
set -eu
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
command -v python3 > /dev/null || { echo "python3 missing: skipped"; exit 77; }
. "$here/refresh_support.sh"
require_fake_clock
export FAKETIME_DONT_FAKE_MONOTONIC=1

"$bin/samapi" generate --records 2000 --seed 7 --zip "$work/gen/w0" > /dev/null
"$bin/samapi" generate --records 2040 --seed 7 --zip --week 1 "$work/gen/w1" > /dev/null
"$bin/samapi" generate --records 10 --seed 7 --zip --daily sun:0 "$work/gen/empty" > /dev/null

# rezip SOURCE_DIR TARGET PYTHON: TARGET holds SOURCE_DIR's EN.dat, AM.dat and HD.dat,
# HD.dat's rows passed through the Python expression PYTHON on `rows` (bytes lines).
rezip() {
  python3 - "$@" << 'PY'
import sys, zipfile
source, target, change = sys.argv[1:4]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as archive:
    for name in ("EN.dat", "AM.dat", "HD.dat"):
        rows = open(source + "/" + name, "rb").read().split(b"\r\n")
        if name == "HD.dat":
            rows = eval(change)
        archive.writestr(name, b"\r\n".join(rows))
PY
}

# write_zip TARGET NAME=FILE[+MIB[!]] ...: a zip archive of the files under those names,
# each followed by MIB MiB of zero bytes (deflated block by block, so that a gigabyte
# costs nothing to make) and, with !, a CRC that does not match.
write_zip() {
  python3 - "$@" << 'PY'
import struct, sys, zlib
target, members = sys.argv[1], sys.argv[2:]
mib = 1 << 20
local, central = b"", b""
for member in members:
    name, source = member.split("=", 1)
    source, _, padding = source.partition("+")
    bad_crc = padding.endswith("!")
    zeros = int(padding.rstrip("!") or 0)
    content = open(source, "rb").read() if source else b""
    packer = zlib.compressobj(6, zlib.DEFLATED, -15)
    data = packer.compress(content) + packer.flush(zlib.Z_FULL_FLUSH)
    crc = zlib.crc32(content)
    if zeros:
        # After a full flush the packer starts afresh, so each further MiB packs alike.
        block = packer.compress(bytes(mib)) + packer.flush(zlib.Z_FULL_FLUSH)
        data += block * zeros
        for _ in range(zeros if not bad_crc else 0):
            crc = zlib.crc32(bytes(mib), crc)
    data += packer.flush()
    if bad_crc:
        crc ^= 0x5A5A5A5A
    size = len(content) + zeros * mib
    fields = struct.pack("<HHHHHIIIHH", 20, 0, 8, 0, 0x21, crc, len(data), size, len(name), 0)
    central += b"PK\x01\x02" + struct.pack("<H", 20) + fields + struct.pack("<HHHII", 0, 0, 0, 0, len(local))
    central += name.encode()
    local += b"PK\x03\x04" + fields + name.encode() + data
end = struct.pack("<HHHHIIH", 0, 0, len(members), len(members), len(central), len(local), 0)
open(target, "wb").write(local + central + b"PK\x05\x06" + end)
PY
}

# The weekly of w0 with its first licence's last action on 12/31/2099.
rezip "$work/gen/w0" "$work/future.zip" '[b"|".join(f[:43] + [b"12/31/2099"] + f[44:]) if i == 0 else b"|".join(f) for i, f in enumerate(r.split(b"|") for r in rows)]'

srv=$work/srv
mkdir -p "$srv"
cp "$work/future.zip" "$srv/l_amat.zip"
for day in sun mon tue wed thu fri sat; do cp "$work/gen/empty/l_am_sun.zip" "$srv/l_am_$day.zip"; done
start_server http "$srv"
settings=$work/refresh.conf
write_settings "$settings" "http://127.0.0.1:$http_port" ISED_URL=

# --- a row dated in the future is rejected: the weekly is dated by the others
refresh 0 --settings "$settings" --verbose
[ "$(stamp)" = "ULS 2025-12-14" ] || fail "the weekly with a row of 2099 gave \"$(stamp)\""
expect_in "$work/refresh.err" "l_amat.zip: fetched"
expect_in "$work/refresh.err" ", dated 2025-12-14"
expect_in "$work/refresh.out" "last action dated in the future"
expect_in "$work/sam/manifest.txt" "rows_rejected = 1"
cp "$work/gen/w1/l_amat.zip" "$srv/l_amat.zip"
refresh 0 --settings "$settings"
[ "$(stamp)" = "ULS 2025-12-21" ] || fail "the honest weekly after the one with a row of 2099 gave \"$(stamp)\""

# --- a release and a download record dated 2099 by such a row (as a run on a clock
# set in 2100 makes them) give way to the next honest weekly, once
cp "$work/future.zip" "$srv/l_amat.zip"
at_time "2100-01-05 00:00:00" "$bin/samapi" refresh --settings "$settings" > "$work/refresh.out" 2> "$work/refresh.err" ||
  { cat "$work/refresh.err" >&2; fail "the refresh on a clock of 2100 failed"; }
[ "$(stamp)" = "ULS 2099-12-31" ] || fail "the refresh on a clock of 2100 gave \"$(stamp)\""
"$bin/samapi" status > "$work/status.txt" || [ $? -eq 1 ]
expect_in "$work/status.txt" "problem: id 153: the release \"ULS 2099-12-31\" holds licences dated 2099-12-31, later than today"
expect_in "$work/status.txt" "; licences of 2099-12-31, later than today"
grep -q "days old" "$work/status.txt" && fail "a release of 2099 is given an age: $(cat "$work/status.txt")"
refresh 0 --settings "$settings" --verbose
expect_in "$work/refresh.err" "l_amat.zip: unchanged on the server, dated 2025-12-14"
[ "$(stamp)" = "ULS 2025-12-14" ] || fail "the release of 2099 stayed as \"$(stamp)\""
refresh 0 --settings "$settings" --verbose
expect_in "$work/refresh.err" "current: nothing newer than the live release"
"$bin/samapi" status > "$work/status.txt" || [ $? -eq 1 ]
grep -q "later than today" "$work/status.txt" && fail "an honest release is reported later than today"

# --- the check of a download reads the members the import reads, within its bounds
# (an EN.dat of 64 MiB of zeros packed at 1000 to 1 is refused), and unpacks no other
# member: a gigabyte README.txt whose CRC would not match is passed over unread
w1=$work/gen/w1
write_zip "$work/bomb.zip" "HD.dat=$w1/HD.dat" "AM.dat=$w1/AM.dat" "EN.dat=$w1/EN.dat+64"
write_zip "$work/readme.zip" "HD.dat=$w1/HD.dat" "AM.dat=$w1/AM.dat" "EN.dat=$w1/EN.dat" "README.txt=+1024!"
cp "$work/bomb.zip" "$srv/l_amat.zip"
refresh 1 --settings "$settings"
expect_in "$work/refresh.err" "refused: l_amat.zip: EN.dat refused: more than "
expect_in "$work/refresh.err" "a compression ratio above 100 to 1"
[ "$(stamp)" = "ULS 2025-12-14" ] || fail "the weekly with a bomb in EN.dat gave \"$(stamp)\""
cp "$work/readme.zip" "$srv/l_amat.zip"
refresh 0 --settings "$settings"
[ "$(stamp)" = "ULS 2025-12-21" ] || fail "the weekly with a large README.txt gave \"$(stamp)\""

# --- a LIVE or OUT named by mistake (a directory of other files, such as the system
# directory with the session's user file and the white pages) is neither replaced nor
# removed by a refresh or an import; an empty one takes the first release
system=$work/brevix
mkdir -p "$system/wp"
echo "K1ABC users" > "$system/INF.SYS"
echo "K1ABC pages" > "$system/wp/WHITE.PAG"
files_of() { (cd "$1" && find . -exec ls -ld --time-style=+%s {} + | awk '{print $1, $5, $6, $7}' | LC_ALL=C sort); }
before=$(files_of "$system")
sed "s|^LIVE=.*|LIVE=$system|" "$settings" > "$work/typo.conf"
says="$system holds files but no release (no manifest.txt and samdb1.dat); nothing in it is replaced or removed"
refresh 1 --settings "$work/typo.conf"
expect_in "$work/refresh.err" "refused: $says"
status=0
"$bin/samapi" import --uls "$w1/l_amat.zip" "$system" > "$work/import.out" 2> "$work/import.err" || status=$?
[ "$status" -eq 1 ] || fail "samapi import into the system directory exited $status"
expect_in "$work/import.err" "samapi import: $says"
[ "$(files_of "$system")" = "$before" ] || fail "the system directory changed: $(files_of "$system")"
ls -d "$system".new-* "$system".stage 2> /dev/null && fail "a build was left beside the system directory"
mkdir "$work/empty-live"
sed "s|^LIVE=.*|LIVE=$work/empty-live|" "$settings" > "$work/empty.conf"
refresh 0 --settings "$work/empty.conf"
[ -s "$work/empty-live/manifest.txt" ] || fail "an empty LIVE took no release"

echo "refresh guards passed"
