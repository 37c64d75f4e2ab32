#!/bin/sh
# Runs every example of docs/loggers.md: each ```sh block against a daemon over the
# fixture callbook (its port put in place of 8073, its line port in place of 2000), its
# output compared with the block that follows it; and fldigi's settings as fldigi reads
# them: each base URL without a port (fldigi drops it and asks port 80), HamQTH's
# without xml.php, and the requests fldigi builds from them answered with the station.
# Usage: loggers_doc.sh BIN_DIR.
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

python3 - "$doc" "$http_port" << 'PY' || fail "fldigi's settings in $doc"
import re, sys, urllib.parse, urllib.request
import xml.etree.ElementTree as ET
doc = open(sys.argv[1]).read()
section = doc[doc.index("\n## fldigi"):]
section = section[: section.find("\n## ", 1)]
settings = dict(re.findall(r"<(\w+)>([^<]*)</\1>", "".join(re.findall(r"```xml\n(.*?)```", section, re.S))))
def fetch(base, rest):
    url = urllib.parse.urlsplit(base)
    assert url.scheme == "http" and url.port is None, "%s: fldigi asks port 80 of its host whatever is named" % base
    assert not url.path.endswith("xml.php"), "%s: fldigi adds xml.php itself" % base
    with urllib.request.urlopen("http://127.0.0.1:%s%s%s" % (sys.argv[2], url.path, rest), timeout=10) as answer:
        return {e.tag.split("}")[-1]: e.text for e in ET.fromstring(answer.read()).iter()}
assert fetch(settings["CALLOOKURL"], "W1AW/xml")["name"] == "NEWINGTON ARC"
login = "xml.php?u=%s&p=%s" % (settings["QRZUSER"], settings["QRZPASSWORD"])
session = fetch(settings["HAMQTHURL"], login)["session_id"]
assert fetch(settings["HAMQTHURL"], "xml.php?id=%s&callsign=W1AW&prg=FLDIGI" % session)["qth"] == "NEWINGTON"
PY
echo "loggers.md examples passed"
