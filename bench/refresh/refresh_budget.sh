#!/bin/sh
# What a weekly and a daily refresh cost a small machine: the bytes that reach the disk
# (sectors written to a loop-mounted ext4 image, SQLite's temporary files on it too),
# a weekly's against its release's size (limit 1.1), a daily's against its limit (32 MiB
# up to 3 million licences, 64 MiB above; 64 MiB in the 512 MiB cgroup); each program's peak
# resident memory against 64 MiB; and the time with every program in a 512 MiB memory
# cgroup pinned to one core, against the same run on seven cores.
# Usage (as root): bench/refresh/refresh_budget.sh [--rounds N] [--scratch DIR] [--bin DIR] [LICENCES ...]
set -eu

rounds=3
scratch=/var/tmp/refresh-budget
bin=$(cd "$(dirname "$0")/../.." && pwd)/build/bin
sizes=
while [ $# -gt 0 ]; do
  case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --scratch) scratch=$2; shift 2 ;;
    --bin) bin=$(cd "$2" && pwd); shift 2 ;;
    -*) echo "usage: $0 [--rounds N] [--scratch DIR] [--bin DIR] [LICENCES ...]" >&2; exit 2 ;;
    *) sizes="$sizes $1"; shift ;;
  esac
done
[ -n "$sizes" ] || sizes=1500000
[ "$(id -u)" = 0 ] || { echo "$0: needs root (loop device, mount, memory cgroup)" >&2; exit 2; }
for tool in /usr/bin/time taskset losetup mkfs.ext4; do
  command -v $tool > /dev/null || { echo "$0: needs $tool" >&2; exit 2; }
done
MEMORY_LIMIT_MIB=512
RSS_LIMIT_MIB=64

mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)
mnt=$scratch/mnt
device=
cgroup=

cleanup() {
  if [ -n "$device" ]; then
    umount "$mnt" 2> /dev/null || true
    losetup -d "$device" 2> /dev/null || true
  fi
  [ -z "$cgroup" ] || rmdir "$cgroup" 2> /dev/null || true
  rm -f "$scratch/disk.img"
}
trap cleanup EXIT INT TERM

# A memory cgroup of our own below the one this script runs in: cgroup v2 or the v1
# memory controller, whichever the machine has.
make_cgroup() {
  if [ -f /sys/fs/cgroup/cgroup.controllers ]; then
    cgroup=/sys/fs/cgroup$(sed -n 's/^0:://p' /proc/self/cgroup)/refresh-budget-$$
    mkdir "$cgroup"
    echo $((MEMORY_LIMIT_MIB * 1024 * 1024)) > "$cgroup/memory.max"
    echo 0 > "$cgroup/memory.swap.max" 2> /dev/null || true
  else
    cgroup=/sys/fs/cgroup/memory$(sed -n 's/^[0-9]*:memory://p' /proc/self/cgroup)/refresh-budget-$$
    mkdir "$cgroup"
    echo $((MEMORY_LIMIT_MIB * 1024 * 1024)) > "$cgroup/memory.limit_in_bytes"
  fi
}

memory_limit_of_cgroup() {
  if [ -f "$cgroup/memory.max" ]; then cat "$cgroup/memory.max"; else cat "$cgroup/memory.limit_in_bytes"; fi
}

sectors_written() { awk '{print $7}' "/sys/block/$(basename "$device")/stat"; }

# run MODE LOG COMMAND...: MODE "small" is the 512 MiB cgroup and CPU 0, "wide" CPUs 0-6
# and no cgroup. Appends "seconds peak_kib dirtied_sectors" of the command to LOG.
run() {
  run_mode=$1 run_log=$2
  shift 2
  if [ "$run_mode" = small ]; then
    sh -c 'echo $$ > "$1/cgroup.procs"; shift; exec "$@"' sh "$cgroup" \
      taskset -c 0 /usr/bin/time -f "%e %M %O" -a -o "$run_log" "$@" > "$scratch/last.out" 2>&1
  else
    taskset -c 0-6 /usr/bin/time -f "%e %M %O" -a -o "$run_log" "$@" > "$scratch/last.out" 2>&1
  fi || { echo "$0: $* failed:" >&2; cat "$scratch/last.out" >&2; exit 1; }
}

# One refresh as samapi refresh does it: the new release staged beside the live one,
# given its zip index by korvel, swapped in. KIND weekly or daily.
refresh() {
  mode=$1 kind=$2 log=$3
  if [ "$kind" = weekly ]; then
    run "$mode" "$log.samapi" "$bin/samapi" import --uls "$gen/l_amat.zip" --canada "$gen/amateur_delim.zip" \
      "$mnt/live.stage"
  else
    run "$mode" "$log.samapi" "$bin/samapi" update --stage "$mnt/live.stage" "$mnt/live" "$gen/l_am_sun.zip"
  fi
  echo "1 $mnt/live.stage" > "$scratch/registry"
  (
    cd "$mnt/live.stage"
    export SAMAPI=1 SAMAPI_REGISTRY="$scratch/registry"
    run "$mode" "$log.korvel" "$bin/korvel" "$mnt/live.stage"
  )
  run "$mode" "$log.swap" "$bin/samapi" swap "$mnt/live.stage" "$mnt/live"
}

# The live release each round starts from: the weekly with the dailies of Monday to
# Saturday applied, so that Sunday's refresh meets the largest layers of a week.
restore_live() {
  rm -rf "$mnt/live" "$mnt/live.stage"
  cp -a "$mnt/start" "$mnt/live"
  sync -f "$mnt"
}

# median low high of a column of numbers, scaled by a factor
spread() {
  sort -n | awk -v f="$1" '{v[NR]=$1*f} END {printf "%.2f %.2f %.2f", v[int((NR+1)/2)], v[1], v[NR]}'
}

column() { awk -v c="$1" '{print $c}' "$2"; }

verdict() { awk -v v="$1" -v l="$2" 'BEGIN {print v<=l ? "met" : "NOT met"}'; }

# report_kind KIND: the disk writes of both modes against the limits, then each program.
report_kind() {
  kind=$1
  out=$scratch/$kind
  release_mib=$(du -sbL "$mnt/live" | awk '{printf "%.1f", $1/1048576}')
  for mode in wide small; do
    set -- $(spread 1 < "$out.device.$mode")
    where=$([ "$mode" = wide ] && echo "seven cores, no memory limit" || echo "one core in $MEMORY_LIMIT_MIB MiB")
    if [ "$kind" = weekly ]; then
      ratio=$(awk -v d="$1" -v r="$release_mib" 'BEGIN {printf "%.2f", d/r}')
      echo "  weekly refresh ($where): disk writes $1 MiB (rounds $2-$3), live release $release_mib MiB," \
        "ratio $ratio (limit 1.10 $(verdict "$ratio" 1.10))"
    else
      limit=$([ "$mode" = small ] || [ "$licences" -gt 3000000 ] && echo 64 || echo 32)
      echo "  daily refresh ($where): disk writes $1 MiB (rounds $2-$3), limit $limit MiB $(verdict "$1" "$limit");" \
        "live release $release_mib MiB"
    fi
  done
  for part in samapi korvel swap; do
    dirtied=$(column 3 "$out.small.$part" | spread 0.00048828125)
    rss=$(column 2 "$out.small.$part" | spread 0.0009765625)
    set -- $rss
    echo "    $part: peak memory $1 MiB ($2-$3) limit $RSS_LIMIT_MIB $(awk -v m="$3" -v l=$RSS_LIMIT_MIB \
      'BEGIN {print m<=l ? "met" : "NOT met"}'); bytes it wrote to files (temporary ones too) $(echo "$dirtied" | cut -d' ' -f1) MiB"
  done
  paste "$out.small.samapi" "$out.small.korvel" "$out.small.swap" | awk '{print $1+$4+$7}' > "$out.small.total"
  paste "$out.wide.samapi" "$out.wide.korvel" "$out.wide.swap" | awk '{print $1+$4+$7}' > "$out.wide.total"
  set -- $(spread 1 < "$out.small.total")
  echo "    one core in $MEMORY_LIMIT_MIB MiB: $1 s ($2-$3)"
  set -- $(spread 1 < "$out.wide.total")
  echo "    seven cores: $1 s ($2-$3)"
  set -- $(paste "$out.small.total" "$out.wide.total" | awk '{printf "%.3f\n", $1/$2}' | spread 1)
  echo "    ratio one core / seven cores: $1 (rounds $2-$3)"
}

make_cgroup
echo "refresh budget: $bin, $rounds rounds, $(uptime)"
for licences in $sizes; do
  gen=$scratch/gen-$licences
  if [ ! -f "$gen/l_am_sun.zip" ]; then
    rm -rf "$gen"
    "$bin/samapi" generate --records "$licences" --seed 7 --canada $((licences / 25)) --zip \
      --daily mon:5000 tue:5000 wed:5000 thu:5000 fri:5000 sat:5000 sun:5000 "$gen" > /dev/null
  fi
  image_gib=$((licences / 500000 + 2))
  rm -f "$scratch/disk.img"
  truncate -s "${image_gib}G" "$scratch/disk.img"
  mkfs.ext4 -q -F "$scratch/disk.img"
  mkdir -p "$mnt"
  device=$(losetup -f --show "$scratch/disk.img")
  mount "$device" "$mnt"
  mkdir -p "$mnt/tmp"
  export SQLITE_TMPDIR="$mnt/tmp"
  rm -f "$scratch"/weekly.* "$scratch"/daily.*

  # The weekly: each round replaces a live release with a fresh import.
  refresh wide weekly "$scratch/setup"
  for round in $(seq 1 "$rounds"); do
    for mode in $([ $((round % 2)) = 1 ] && echo small wide || echo wide small); do
      sync -f "$mnt"
      before=$(sectors_written)
      refresh "$mode" weekly "$scratch/weekly.$mode"
      sync -f "$mnt"
      echo $((($(sectors_written) - before) / 2048)) >> "$scratch/weekly.device.$mode"
    done
  done
  echo "$licences licences: $(sed -n 's/^records = //p' "$mnt/live/manifest.txt") records"
  (
    sh -c 'echo $$ > "$1/cgroup.procs"; shift; exec "$@"' sh "$cgroup" taskset -c 0 sh -c \
      'echo "  programs run in $(grep -E "memory|^0::" /proc/self/cgroup | head -1), CPUs $(sed -n "s/^Cpus_allowed_list:\t//p" /proc/self/status)"'
  )
  echo "  memory limit of that cgroup: $(($(memory_limit_of_cgroup) / 1048576)) MiB"
  report_kind weekly

  # The daily: Monday's to Saturday's applied once, then each round Sunday's on top.
  for day in mon tue wed thu fri sat; do
    run wide "$scratch/setup.samapi" "$bin/samapi" update "$mnt/live" "$gen/l_am_$day.zip"
  done
  rm -rf "$mnt/start"
  cp -a "$mnt/live" "$mnt/start"
  for round in $(seq 1 "$rounds"); do
    for mode in $([ $((round % 2)) = 1 ] && echo small wide || echo wide small); do
      restore_live
      before=$(sectors_written)
      refresh "$mode" daily "$scratch/daily.$mode"
      sync -f "$mnt"
      echo $((($(sectors_written) - before) / 2048)) >> "$scratch/daily.device.$mode"
    done
  done
  unzip -l "$gen/l_am_sun.zip" | awk -v z="$(stat -c %s "$gen/l_am_sun.zip")" \
    'END {printf "  the daily: %.2f MiB of licence files, %.2f MiB packed\n", $1/1048576, z/1048576}'
  report_kind daily
  rm -rf "$mnt/start"
  umount "$mnt"
  losetup -d "$device"
  device=
done
