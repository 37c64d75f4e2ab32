#!/bin/sh
# Runs every example of docs/loggers.md: each ```sh block against a daemon over the
# fixture callbook (its port put in place of 8073, its line port in place of 2000), its
# output compared with the block that follows it. Usage: loggers_doc.sh BIN_DIR.
set -eu
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lookupd_support.sh"
doc="$here/../../docs/loggers.md"

build_release "$work/sam" "LK 1"
"$bin/samapi" load "$work/sam" > /dev/null || fail "samapi load"
start_daemon
export PATH="$bin:$PATH"

python3 - "$doc" "$work" << 'PY' > "$work/examples"
import re, sys
text = open(sys.argv[1]).read()
pairs = re.findall(r"```sh\n(.*?)```\n```\n(.*?)```", text, re.S)
for i, (command, output) in enumerate(pairs):
    open("%s/example%d.sh" % (sys.argv[2], i), "w").write(command)
    open("%s/example%d.want" % (sys.argv[2], i), "w").write(output)
    print(i)
PY
[ -s "$work/examples" ] || fail "no examples found in $doc"
for i in $(cat "$work/examples"); do
  sed -e "s/127\.0\.0\.1:8073/127.0.0.1:$http_port/g" -e "s/127\.0\.0\.1 2000/127.0.0.1 $line_port/g" \
    "$work/example$i.sh" > "$work/run$i.sh"
  if grep -q '| nc ' "$work/run$i.sh" && ! command -v nc > /dev/null; then
    echo "skipped example $i: no nc"
    continue
  fi
  sh "$work/run$i.sh" > "$work/got$i" 2>&1 || fail "example $i failed: $(cat "$work/example$i.sh") $(cat "$work/got$i")"
  cmp -s "$work/got$i" "$work/example$i.want" ||
    fail "example $i: $(cat "$work/example$i.sh") gave: $(cat "$work/got$i")"
done
echo "loggers.md examples passed"
