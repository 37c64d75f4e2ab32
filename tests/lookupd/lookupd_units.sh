#!/bin/sh
# The systemd units of brevix-lookupd as systemd reads them: systemd-analyze verify
# takes them, systemd-analyze security scores the daemon's service and the line
# service's at most 2.5 (OK) and the scores are printed, and every system call the
# daemon makes while answering each protocol is one the units' SystemCallFilter lets
# through (a call outside it would kill the daemon under systemd). Run as nobody, as
# the unit's dynamic user is. Usage: lookupd_units.sh BIN_DIR.
set -eu
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lookupd_support.sh"
units=$here/../../lookupd/etc

for tool in systemd-analyze strace setpriv; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

# verify checks ExecStart's program, so the copies name the one built here.
mkdir "$work/units"
for unit in brevix-lookupd.socket brevix-lookupd.service brevix-lookupd-line.socket brevix-lookupd-line@.service; do
  sed "s|/usr/bin/brevix-lookupd|$bin/brevix-lookupd|" "$units/$unit" > "$work/units/$unit"
done
(cd "$work/units" && systemd-analyze verify --man=no ./*.socket ./*.service) > "$work/verify.log" 2>&1 ||
  fail "systemd-analyze verify: $(cat "$work/verify.log")"

for unit in brevix-lookupd.service brevix-lookupd-line@.service; do
  systemd-analyze security --offline=yes --no-pager "$work/units/$unit" > "$work/security.log" 2>&1 || true
  score=$(sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\) .*/\1/p' "$work/security.log")
  [ -n "$score" ] || fail "$unit: no score: $(cat "$work/security.log")"
  echo "$unit: exposure $score"
  awk -v s="$score" 'BEGIN { exit !(s <= 2.5) }' ||
    fail "$unit scores $score, above 2.5: $(grep '✗' "$work/security.log")"
done

# The filter's names, groups expanded: what @system-service allows less @privileged.
grep -h '^SystemCallFilter=' "$units/brevix-lookupd.service" > "$work/filter"
cmp -s "$work/filter" "$(grep -h '^SystemCallFilter=' "$units/brevix-lookupd-line@.service" > "$work/filter.line" && echo "$work/filter.line")" ||
  fail "the two services filter system calls differently"
systemd-analyze syscall-filter --no-pager 2> /dev/null > "$work/groups"
python3 - "$work/groups" "$work/filter" > "$work/allowed" << 'PY'
import re, sys
groups, name = {}, None
for line in open(sys.argv[1]):
    if line.startswith("@"):
        name = line.strip()
        groups[name] = []
    elif name and line.strip() and not line.strip().startswith("#"):
        groups[name].append(line.strip())
def expand(item):
    return set().union(*(expand(i) for i in groups[item])) if item in groups else {item}
allowed = set()
for line in open(sys.argv[2]):
    value = line.split("=", 1)[1].split()
    if value[0].startswith("~"):
        allowed -= set().union(*(expand(i.lstrip("~")) for i in value))
    else:
        allowed |= set().union(*(expand(i) for i in value))
print("\n".join(sorted(allowed)))
PY

build_release "$work/sam" "LK 1"
"$bin/samapi" load "$work/sam" > /dev/null || fail "samapi load"
chmod 777 "$work"
http_port=$(free_port)
line_port=$(free_port)
cat > "$work/traced.conf" << CONF
LISTEN=127.0.0.1:$http_port
LINE_LISTEN=127.0.0.1:$line_port
export SAMAPI_REGISTRY=$SAMAPI_REGISTRY
CONF
(exec setpriv --reuid=nobody --regid=nogroup --clear-groups strace -f -qq -o "$work/daemon.trace" \
  "$bin/brevix-lookupd" --config "$work/traced.conf" 2> "$work/daemon.log") &
tracer=$!
daemon_pids="$daemon_pids $tracer"
base=http://127.0.0.1:$http_port
tries=0
until curl -s -o /dev/null "$base/"; do
  tries=$((tries + 1))
  [ "$tries" -lt 200 ] || fail "the traced daemon did not start: $(cat "$work/daemon.log")"
  sleep 0.05
done
for path in W1AW/json K1ABC/xml api/v1/call/ve3abc "xml.php?u=K1ABC&p=x" "xml/current/?username=K1ABC;password=x"; do
  curl -s -o /dev/null "$base/$path" || fail "no answer to $path"
done
curl -s -o /dev/null --data 'x=1' "$base/api/v1/call/w1aw" || true
line_request "$line_port" "W1AW
" > /dev/null
echo W1AW | setpriv --reuid=nobody --regid=nogroup --clear-groups strace -f -qq -o "$work/line.trace" "$bin/brevix-lookupd" --config "$work/traced.conf" --line > /dev/null
# The daemon is the tracer's child; stopped, it takes the tracer with it.
for stat in /proc/[0-9]*/stat; do
  read -r pid _ _ parent _ 2> /dev/null < "$stat" || continue
  [ "$parent" = "$tracer" ] && kill "$pid"
done
wait "$tracer" 2> /dev/null || true
sed -n 's/^[0-9]* *\(<\.\.\. \)\{0,1\}\([a-z0-9_]*\)[( ].*/\2/p' "$work/daemon.trace" "$work/line.trace" | sort -u > "$work/made"
[ -s "$work/made" ] || fail "strace recorded no system call"
outside=$(comm -23 "$work/made" "$work/allowed")
[ -z "$outside" ] || fail "system calls outside the units' filter: $outside"
echo "PASS: units verified, both scored at most 2.5, $(wc -l < "$work/made") system calls all within the filter"
