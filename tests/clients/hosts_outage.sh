#!/bin/sh
# docs/loggers.md's outage mode for cqrlog, as written: its /etc/hosts line (put in
# place of the file in a mount namespace of the test's own) sends the requests cqrlog
# 2.5.2 makes of its built-in HamQTH host, over plain HTTP to port 80, to the daemon,
# which answers them with the station. curl asks in cqrlog's place: cqrlog itself
# needs a database server of its own to start. Usage: hosts_outage.sh BIN_DIR.
set -eu
bin=$1
clients=$(cd "$(dirname "$0")" && pwd)
. "$clients/own_network.sh"
port80_daemon root

python3 - "$clients/../../docs/loggers.md" << 'PY' > "$work/hosts" || fail "docs/loggers.md has no hosts line"
import re, sys
doc = open(sys.argv[1]).read()
section = doc[doc.index("\n## Programs that cannot be pointed here"):]
section = section[: section.find("\n## ", 1)]
(block,) = re.findall(r"```\n(.*?)```", section, re.S)
print("127.0.0.1 localhost")
print(block, end="")
PY
mount --bind "$work/hosts" /etc/hosts || skip "/etc/hosts cannot be replaced in the test's mount namespace"

service=http://www.hamqth.com/xml.php
session=$(curl -s "$service?u=K1ABC&p=any" | xmllint --xpath "string(//*[local-name()='session_id'])" -)
[ -n "$session" ] || fail "no session from $service"
got=$(curl -s "$service?id=$session&callsign=W1AW&prg=CQRLOG" |
  xmllint --xpath "concat(//*[local-name()='nick'], '|', //*[local-name()='qth'], '|', //*[local-name()='us_state'])" -)
[ "$got" = "NEWINGTON ARC|NEWINGTON|CT" ] || fail "cqrlog's HamQTH lookup of W1AW gave '$got'"
echo "the outage mode's hosts line sends cqrlog's HamQTH lookups to the daemon"
