#!/bin/sh
# The fault sweep over a whole samapi refresh: the download of next week's weekly, its
# import, the zip index and the swap, with the N-th write, fsync, rename or close of
# the run failing (EIO for odd N, ENOSPC for even), N swept over every call. After each:
# a run that exits 0 has put the whole new release in place; one that fails exits 1,
# says why, and leaves the live release as it was or whole as the new one; the next
# refresh, without the fault, puts the new release in place.
#   refresh_sweep.sh BIN_DIR
set -eu
bin=$1
here=$(cd "$(dirname "$0")/../samapi_refresh" && pwd)
command -v python3 > /dev/null || { echo "python3 missing: skipped"; exit 77; }
. "$here/refresh_support.sh"

"$bin/samapi" generate --records 40 --seed 7 --canada 5 --zip --daily mon:0 "$work/gen/w0" > /dev/null
"$bin/samapi" generate --records 40 --seed 8 --canada 5 --zip --week 1 "$work/gen/w1" > /dev/null
serve_week "$work/gen/w0" "$work/gen/w0/l_am_mon.zip"

# A manifest says when its release was built; the rest of every file is compared.
release_listing() {
  (cd "$work/sam" && for f in $(find . -type f | LC_ALL=C sort); do
    if [ "$f" = ./manifest.txt ]; then
      printf '%s ' "$f"
      grep -v '^built = ' "$f" | sha256sum
    else
      sha256sum "$f"
    fi
  done)
}

refresh 0 --settings "$settings"
release_listing > "$work/before.txt"
rm -rf "$work/saved" && mkdir "$work/saved"
cp -a "$work/sam" "$work/cache" "$work/registry" "$work/saved/"
cp "$work/gen/w1/l_amat.zip" "$work/gen/w1/amateur_delim.zip" "$srv/"
refresh 0 --settings "$settings"
release_listing > "$work/after.txt"
cmp -s "$work/before.txt" "$work/after.txt" && fail "next week's weekly changed nothing"

back_to_before() {
  rm -rf "$work/sam" "$work/cache" "$work/sam.last-refresh" "$work/sam".new-* "$work/sam.stage"
  cp -a "$work/saved/sam" "$work/saved/cache" "$work/"
  cp "$work/saved/registry" "$work/registry"
}

back_to_before
SUITE_FAULT_COUNTS=$work/counts samapi_program=$bin/samapi-faults refresh 0 --settings "$settings"
read -r _ writes _ fsyncs _ renames _ closes < "$work/counts"
points=0 reported=0 unharmed=0
for kind in write fsync rename close; do
  eval "count=\$${kind}s"
  n=1
  while [ "$n" -le "$count" ]; do
    errno=5
    [ $((n % 2)) -eq 0 ] && errno=28
    back_to_before
    status=0
    SUITE_FAULT="$kind:$n:$errno" timeout 120 "$bin/samapi-faults" refresh --settings "$settings" \
      > "$work/refresh.out" 2> "$work/refresh.err" || status=$?
    release_listing > "$work/got.txt"
    context="$kind $n failing with errno $errno"
    points=$((points + 1))
    if [ "$status" -eq 0 ]; then
      unharmed=$((unharmed + 1))
      cmp -s "$work/got.txt" "$work/after.txt" || fail "$context: exit 0 without the whole new release"
    else
      reported=$((reported + 1))
      [ "$status" -eq 1 ] || fail "$context: exit $status"
      [ -s "$work/refresh.err" ] || fail "$context: failed without a word"
      cmp -s "$work/got.txt" "$work/before.txt" || cmp -s "$work/got.txt" "$work/after.txt" ||
        fail "$context: the live release is torn: $(cat "$work/refresh.err")"
    fi
    refresh 0 --settings "$settings"
    release_listing > "$work/got.txt"
    cmp -s "$work/got.txt" "$work/after.txt" || fail "$context: the next refresh did not put the new release in place"
    n=$((n + 1))
  done
done
echo "[fault sweep] samapi refresh: $points injection points (write $writes, fsync $fsyncs, rename $renames," \
  "close $closes), $((points * 2 + 1)) runs; $reported reported as failures, $unharmed came through unharmed"
