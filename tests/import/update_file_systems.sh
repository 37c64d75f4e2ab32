#!/bin/sh
# samapi update says what went wrong where the file system is the cause: a full disk is
# "no space left on" where it is mounted, and a stage on another file system than the
# release is refused as such before anything is written; neither is taken for a
# directory that holds no release. Each case runs in a mount namespace of its own, on
# small tmpfs mounts.
#   update_file_systems.sh BIN_DIR      exit 77: skipped
set -eu
bin=$(cd "$1" && pwd)
[ "$(id -u)" -eq 0 ] || { echo "SKIP: mounting a small file system needs root"; exit 77; }
unshare --mount true 2> /dev/null || { echo "SKIP: no mount namespace here"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$bin/samapi" generate --records 3000 --seed 5 --zip --daily mon:40 "$work/gen" > /dev/null
mkdir "$work/full" "$work/other"

# run NAME SCRIPT: SCRIPT in a namespace where $work/full and $work/other are tmpfs
# mounts, the release imported into $work/full/sam; output in $work/NAME.out, exit in
# $work/NAME.status.
run() {
  status=0
  unshare --mount --propagation private sh -c '
    set -e
    work=$1 bin=$2
    mount -t tmpfs -o size=16m tmpfs "$work/full"
    mount -t tmpfs -o size=16m tmpfs "$work/other"
    "$bin/samapi" import --uls "$work/gen/l_amat.zip" "$work/full/sam" > /dev/null
    '"$2" sh "$work" "$bin" > "$work/$1.out" 2>&1 || status=$?
  echo "$status" > "$work/$1.status"
}
expect() {  # expect NAME TEXT: NAME failed, saying TEXT and never that no release is there
  [ "$(cat "$work/$1.status")" -ne 0 ] || { cat "$work/$1.out" >&2; fail "$1: samapi update succeeded"; }
  grep -qF -- "$2" "$work/$1.out" || { cat "$work/$1.out" >&2; fail "$1: no \"$2\""; }
  ! grep -q "holds no release" "$work/$1.out" || { cat "$work/$1.out" >&2; fail "$1: taken for no release"; }
  echo "ok: $1"
}

# The disk filled to the last block once the release is there.
run full '
  dd if=/dev/zero of="$work/full/filler" bs=64k 2> /dev/null || true
  before=$(cd "$work/full/sam" && sha256sum * | sha256sum)
  status=0
  "$bin/samapi" update "$work/full/sam" "$work/gen/l_am_mon.zip" || status=$?
  [ "$before" = "$(cd "$work/full/sam" && sha256sum * | sha256sum)" ] || echo "the release changed"
  exit "$status"'
expect full "samapi update: no space left on $work/full for the new release of $work/full/sam ("
! grep -q "the release changed" "$work/full.out" || fail "full: the release changed"

run stage '"$bin/samapi" update --stage "$work/other/stage" "$work/full/sam" "$work/gen/l_am_mon.zip"'
expect stage "samapi update: the stage must be on the release's file system: $work/other/stage is not on that of $work/full/sam"

# The same stage on the release's own file system is taken.
run stage-beside '"$bin/samapi" update --stage "$work/full/stage" "$work/full/sam" "$work/gen/l_am_mon.zip" > /dev/null
  test -s "$work/full/stage/samdb1.dat"'
[ "$(cat "$work/stage-beside.status")" -eq 0 ] || { cat "$work/stage-beside.out" >&2; fail "stage-beside: exit $(cat "$work/stage-beside.status")"; }
echo "ok: stage-beside"
