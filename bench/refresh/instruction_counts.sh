#!/bin/sh
# Instructions, not seconds: the instructions one brevix first turn on the sample
# installation and one samapi import of a generated weekly take, counted by perf where
# the processor's counter can be read and by callgrind otherwise, so that a change that
# would slow a small machine shows on any machine. With --peer-bin, the same counts of
# another build and the ratio against them.
# Usage: bench/refresh/instruction_counts.sh [--bin DIR] [--peer-bin DIR] [--licences N] [--scratch DIR]
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$root/build/bin
peer=
licences=100000
scratch=${TMPDIR:-/tmp}/instruction-counts-$$
while [ $# -gt 0 ]; do
  case $1 in
    --bin) bin=$(cd "$2" && pwd); shift 2 ;;
    --peer-bin) peer=$(cd "$2" && pwd); shift 2 ;;
    --licences) licences=$2; shift 2 ;;
    --scratch) scratch=$2; shift 2 ;;
    *) echo "usage: $0 [--bin DIR] [--peer-bin DIR] [--licences N] [--scratch DIR]" >&2; exit 2 ;;
  esac
done
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT INT TERM

if perf stat -x, -e instructions true 2>&1 | grep -q '^[0-9]'; then
  counter=perf
  count() { perf stat -x, -e instructions -- "$@" 2>&1 > /dev/null | awk -F, '/instructions/ {print $1}'; }
elif command -v valgrind > /dev/null; then
  counter=callgrind
  count() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 > /dev/null |
      sed -n 's/^==[0-9]*== Collected : *//p'
  }
else
  echo "$0: neither perf with an instruction counter nor valgrind is here" >&2
  exit 2
fi

"$bin/samapi" generate --records "$licences" --seed 7 --canada $((licences / 25)) "$scratch/uls" > /dev/null

# build DIR: instructions of the first turn, then of the import, one line each.
measure() {
  work=$scratch/run
  rm -rf "$work"
  mkdir -p "$work"
  cp -r "$root/examples/bbs" "$work/bbs"
  ln -sf "$1/brevix" "$work/bbs/pg/brevix"
  (cd "$work/bbs/pg" && PATH=/usr/bin:/bin DOS_DRIVE_C="$work/bbs" DOS_DRIVE_M="$root/messages" \
    count ./brevix N0CALL 0 0 0 < /dev/null)
  count "$1/samapi" import --uls "$scratch/uls" --canada "$scratch/uls/amateur_delim.txt" --release BENCH \
    "$work/OUT"
}

echo "instructions counted by $counter ($(uname -m)), $licences licences in the import; $(uptime)"
set -- $(measure "$bin")
turn=$1 import=$2
printf '%-28s %16s %16s\n' "" "first turn" "import"
printf '%-28s %16s %16s\n' "$bin" "$turn" "$import"
if [ -n "$peer" ]; then
  set -- $(measure "$peer")
  printf '%-28s %16s %16s\n' "$peer" "$1" "$2"
  printf '%-28s %16s %16s\n' "ratio against it" "$(awk -v a="$turn" -v b="$1" 'BEGIN {printf "%.3f", a/b}')" \
    "$(awk -v a="$import" -v b="$2" 'BEGIN {printf "%.3f", a/b}')"
fi
