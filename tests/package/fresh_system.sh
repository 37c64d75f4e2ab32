#!/bin/bash
# docs/install.md on a fresh Debian 12, as a new sysop follows it: a system made with
# debootstrap and nothing installed beyond it, the guide's blocks run in it as written
# (only the port, the repository's address and the mirror's changed), from fetching the
# source to a lookup through the BBS by telnet and a refresh from a local mirror, then
# the purge and the removal of the account. The one test that finds an install step the
# guide leaves out, since nothing here was installed before it.
# The system debootstrap makes is kept in CACHE_DIR, with the packages the guide
# installs downloaded into it, and made anew when the guide's package lists or the
# mirror change; each run starts from an unpacked copy.
#   fresh_system.sh SOURCE_DIR CACHE_DIR      exit 77: skipped
set -euo pipefail
SRC=$(cd "${1:?usage: fresh_system.sh SOURCE_DIR CACHE_DIR}" && pwd)
CACHE=${2:?usage: fresh_system.sh SOURCE_DIR CACHE_DIR}
GUIDE=$SRC/docs/install.md
SUITE=bookworm

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

[ "$(id -u)" -eq 0 ] || skip "debootstrap and chroot need root"
for tool in debootstrap python3 zip git; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/ensure-packages installs what the tests need)"
done
. "$SRC/tests/package/guide_steps.sh"
. "$SRC/tests/package/local_mirror.sh"

# The Debian mirror this machine's apt takes Debian 12 from, as its sources name it.
host_mirror() {
  awk -v suite="$SUITE" '
    FNR == 1 { uri = ""; has = 0 }
    /^[[:space:]]*$/ { if (has && uri != "") { print uri; exit } uri = ""; has = 0; next }
    tolower($1) == "uris:" { uri = $2 }
    tolower($1) == "suites:" { for (i = 2; i <= NF; i++) if ($i == suite) has = 1 }
    END { if (has && uri != "") print uri }' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -1
  grep -hE "^deb[[:space:]]" /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    sed 's/\[[^]]*\]//' | awk -v suite="$SUITE" '$3 == suite { print $2 }' | head -1
  return 0
}
MIRROR=$(host_mirror | head -1)
[ -n "$MIRROR" ] || skip "this machine's apt names no mirror of Debian 12 ($SUITE)"

# The packages the guide's blocks install by name.
guide_packages() {
  for name in $(guide_steps); do block "$name"; done | sed -e ':a' -e '/\\$/N; s/\\\n//; ta' |
    grep -oE 'apt-get install [^;&|]*' | tr ' ' '\n' | grep -vE '^(-.*|apt-get|install|)$|/' | sort -u
}
packages=$(guide_packages | tr '\n' ' ')
key=$(printf '%s\n' "$SUITE" "$MIRROR" "$packages" | sha256sum | cut -c1-16)
base=$CACHE/debian-$SUITE-$key.tar
mkdir -p "$CACHE"
exec 8>"$CACHE/.lock"
flock 8
if [ ! -s "$base" ]; then
  started=$(date +%s)
  rm -rf "$CACHE"/debian-* "$CACHE/making"
  debootstrap "$SUITE" "$CACHE/making" "$MIRROR" >"$CACHE/debootstrap.log" 2>&1 ||
    { tail -20 "$CACHE/debootstrap.log"; fail "debootstrap $SUITE from $MIRROR"; }
  # The packages are fetched once, not installed: the guide's own steps install them.
  chroot "$CACHE/making" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    apt-get install -y -q --download-only $packages >"$CACHE/download.log" 2>&1 ||
    { tail -20 "$CACHE/download.log"; fail "downloading the guide's packages"; }
  tar -C "$CACHE/making" -cf "$base.part" . && mv "$base.part" "$base"
  rm -rf "$CACHE/making"
  echo "note: made the fresh Debian $SUITE from $MIRROR with the guide's packages ($(($(date +%s) - started)) s)"
fi

S=/root/guide
root=$(mktemp -d /tmp/brevix-fresh.XXXXXX)
mounts=()
mirror_pid=
cleanup() {
  set +e
  local pid mount
  [ -n "$mirror_pid" ] && kill "$mirror_pid" 2>/dev/null
  # What the guide started inside (xfbbd, a daemon a package started), by its pid.
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill -9 "$pid" 2>/dev/null
  done
  sleep 0.2
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    mount=${mounts[i]}
    umount "$mount" 2>/dev/null || umount -l "$mount"
  done
  # Nothing is removed while anything is still mounted inside.
  if ! grep -qF " $root/" /proc/self/mounts; then rm -rf "$root"; else echo "note: $root is still mounted"; fi
}
trap cleanup EXIT
mount_in() {  # mount_in TARGET MOUNT-ARGUMENTS...
  mkdir -p "$root$1"
  mount "${@:2}" "$root$1"
  mounts+=("$root$1")
}

started=$(date +%s)
tar -C "$root" -xf "$base"
mount_in /proc -t proc proc
mount_in /sys -t sysfs sys
mount_in /dev --bind /dev
mount_in /dev/pts --bind /dev/pts
mount_in /run -t tmpfs -o mode=755 tmpfs
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root$S"
echo "ok: a fresh Debian $SUITE unpacked and mounted ($(($(date +%s) - started)) s)"

# apt in the fresh system reaches the mirror this machine names.
in_step_root apt-get update >"$root$S/apt-update.log" 2>&1 || { cat "$root$S/apt-update.log"; fail "apt-get update"; }
grep -qE "^(Hit|Get):[0-9]+ ${MIRROR%/} $SUITE " "$root$S/apt-update.log" ||
  { cat "$root$S/apt-update.log"; fail "apt in the fresh system does not reach $MIRROR"; }
echo "ok: apt in the fresh system reaches $MIRROR, as this machine's does"

# The repository the sysop clones: the tree as it stands, one commit.
origin=/srv/brevix.git
copy_source_tree "$SRC" "$root$origin"
git -C "$root$origin" init -q
git -C "$root$origin" add -A
git -C "$root$origin" -c user.name=test -c user.email=test@localhost.invalid commit -q -m tree
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
STEP_ROOT=$root
# The mirror's address is known only once it serves, before the mirror step.
edits="s/\b6300\b/$PORT/g; s|https://git.example.net/brevix.git|$origin|; s|scripts/package\$|scripts/package dist -j$(nproc)|"
STEP_EDITS=$edits

expected_steps="bbs-package bbs-config bbs-account bbs-init bbs-start bbs-stop source package-build package-install account-removal mirror callbook refresh-timer pg-link check"
[ "$(guide_steps | tr '\n' ' ')" = "$expected_steps " ] ||
  fail "the guide's steps are \"$(guide_steps | tr '\n' ' ')\", the test runs \"$expected_steps\""
for name in bbs-package bbs-config bbs-account bbs-init bbs-start bbs-stop source package-build package-install; do
  step "$name"
done
in_step_root samapi generate --records 1 --seed 7 --canada 3 --zip /tmp/canada >/dev/null
start_local_mirror "$root/tmp/mirror" "$(date -u -d yesterday +%m/%d/%Y)" "$root/tmp/canada/amateur_delim.zip"
STEP_EDITS="$edits; s|http://mirror.example.net/callbook|$mirror_url|"
for name in mirror callbook refresh-timer pg-link check; do step "$name"; done
grep -q "^153 /var/lib/brevix/sam ULS $(date -u -d yesterday +%F) 6 records, zip index current" "$root$S/step-callbook.log" ||
  { cat "$root$S/step-callbook.log"; fail "the first refresh from the mirror made no callbook of its 6 stations"; }
grep -q "^/amateur_delim.zip 200 " "$root/tmp/mirror/http.log" || fail "the refresh did not take the mirror's Canadian list"
echo "ok: the first refresh took the weekly and the Canadian list from the local mirror"

# A lookup as a telnet user of the BBS.
for _ in $(seq 100); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $PORT), 1)" 2>/dev/null && break
  sleep 0.2
done
timeout 150 python3 "$SRC/tests/fbb_e2e/fbb_session.py" --port "$PORT" --idle 1.5 --timeout 20 --total 140 \
  --call K6TEN --pg brevix "C" "K6TEN" "B" >"$root$S/telnet.txt" 2>&1 || true
grep -qF "JOHN Q JACKSON" "$root$S/telnet.txt" || { cat "$root$S/telnet.txt"; fail "no lookup through the BBS"; }
echo "ok: a telnet user of the BBS looks up K6TEN through the callbook"

# The refresh from the mirror as cron runs it, with today's daily: a new station.
python3 "$SRC/tests/fbb_e2e/make_uls.py" "$root/tmp/mirror/daily" "$(date -u +%m/%d/%Y)"
sed -i 's/K6TEN/K6NEW/; s/|1001|/|1009|/' "$root/tmp/mirror/daily/EN.dat" "$root/tmp/mirror/daily/AM.dat" "$root/tmp/mirror/daily/HD.dat"
for file in EN AM HD; do head -1 "$root/tmp/mirror/daily/$file.dat" >"$root/tmp/mirror/daily/$file.one"; mv "$root/tmp/mirror/daily/$file.one" "$root/tmp/mirror/daily/$file.dat"; done
today=$(date -u +%a | tr '[:upper:]' '[:lower:]')
rm "$root/tmp/mirror/srv/l_am_$today.zip"
(cd "$root/tmp/mirror/daily" && zip -q -X "$root/tmp/mirror/srv/l_am_$today.zip" EN.dat AM.dat HD.dat)
cron_command=$(sed -n 's/^[0-9][^a-z]*root  *//p' "$root/etc/cron.d/brevix")
printf '%s\n' "$cron_command" >"$root$S/cron.sh"
in_step_root sh "$S/cron.sh" >"$root$S/cron.out" 2>&1 || { cat "$root$S/cron.out"; fail "the cron line's refresh"; }
[ ! -s "$root$S/cron.out" ] || { cat "$root$S/cron.out"; fail "the cron line said something on a good day"; }
in_step_root samapi query K6NEW >"$root$S/query.txt" 2>&1 || { cat "$root$S/query.txt"; fail "the daily's station is not in the callbook"; }
echo "ok: the cron line's refresh applied the mirror's daily, and said nothing"

step_purge_started=$(date +%s)
in_step_root apt-get purge -y -q brevix >"$root$S/purge.log" 2>&1 || { cat "$root$S/purge.log"; fail "apt-get purge brevix"; }
in_step_root id _brevix >/dev/null || fail "the purge took the account _brevix, which the guide says stays"
echo "ok: apt-get purge brevix ($(($(date +%s) - step_purge_started)) s)"
step account-removal
in_step_root id _brevix >/dev/null 2>&1 && fail "the guide's account-removal left _brevix"
in_step_root getent group _brevix >/dev/null && fail "the guide's account-removal left the group _brevix"
echo "ok: the guide followed on a fresh Debian $SUITE"
