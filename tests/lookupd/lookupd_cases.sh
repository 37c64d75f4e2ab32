#!/bin/sh
# brevix-lookupd as a black box: the fixture callbook (a person, a club with its
# trustee, a vanity call with its previous call, Canadian stations) asked through curl
# in every format, each answer compared byte for byte with its golden file and read
# by a real JSON or XML parser; hostile requests answered 4xx without disturbing the
# rest. Usage: lookupd_cases.sh BIN_DIR. UPDATE_GOLDEN=1 rewrites the golden files.
set -eu
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lookupd_support.sh"

build_release "$work/sam" "LK 1"
"$bin/samapi" load "$work/sam" > /dev/null || fail "samapi load"
start_daemon PASSWORDS=secret ANSWERS_PER_SECOND=100000 REQUEST_TIMEOUT=2 MAX_REQUEST_BYTES=4096

# ask NAME ARGS...: the answer to curl ARGS as "STATUS TYPE", a blank line and the body,
# session keys shown as KEY; compared with golden/NAME.
ask() {
  name=$1
  shift
  curl -s -o "$work/body" -w '%{http_code} %{content_type}\n' "$@" > "$work/head" || fail "$name: curl failed"
  { cat "$work/head"; echo; sed 's/[0-9a-f]\{32\}/KEY/g' "$work/body"; } > "$work/answer"
  case $name in
    *.json) jq -e . "$work/body" > /dev/null || fail "$name: not JSON" ;;
    *.xml) xmllint --noout "$work/body" || fail "$name: not well-formed XML" ;;
  esac
  if [ "${UPDATE_GOLDEN:-}" = 1 ]; then cp "$work/answer" "$here/golden/$name"; fi
  cmp -s "$work/answer" "$here/golden/$name" || fail "$name differs: $(diff "$here/golden/$name" "$work/answer")"
}

base="http://$http"
for call in K1ABC W1AW AB1CD VE3ABC VE3RAC K9ZZZ; do
  lower=$(echo "$call" | tr 'A-Z' 'a-z')
  ask "callook_$lower.json" "$base/$call/json"
  ask "callook_$lower.xml" "$base/$call/xml"
  ask "api_$lower.json" "$base/api/v1/call/$lower"
done

# HamQTH-style: a login, then lookups under its session.
hamqth_id=$(curl -s "$base/xml.php?u=K1ABC&p=secret" | xmllint --xpath "//*[local-name()='session_id']/text()" -)
[ ${#hamqth_id} -eq 32 ] || fail "HamQTH login gave no session id"
ask hamqth_login.xml "$base/xml.php?u=K1ABC&p=secret"
ask hamqth_wrong_password.xml "$base/xml.php?u=K1ABC&p=guess"
for call in K1ABC W1AW AB1CD VE3ABC K9ZZZ; do
  ask "hamqth_$(echo "$call" | tr 'A-Z' 'a-z').xml" "$base/xml.php?id=$hamqth_id&callsign=$call&prg=test"
done
ask hamqth_stale.xml "$base/xml.php?id=0123456789abcdef0123456789abcdef&callsign=K1ABC&prg=test"

# QRZ-style: ';' between the parameters, a login and a lookup in one request as DX
# clusters send them, GET and POST.
qrz_key=$(curl -s "$base/xml/current/?username=K1ABC;password=secret;agent=test" |
  xmllint --xpath "//*[local-name()='Key']/text()" -)
[ ${#qrz_key} -eq 32 ] || fail "QRZ login gave no key"
ask qrz_login.xml "$base/xml/current/?username=K1ABC;password=secret;agent=test"
ask qrz_wrong_password.xml "$base/xml/current/?username=K1ABC;password=guess"
for call in K1ABC W1AW AB1CD VE3RAC K9ZZZ; do
  ask "qrz_$(echo "$call" | tr 'A-Z' 'a-z').xml" "$base/xml/current/?s=$qrz_key;callsign=$call"
done
ask qrz_login_and_call.xml -d "username=K1ABC;password=secret;callsign=ve3abc;agent=dxspider" "$base/xml/current/"
# Where the station is, for the cases the tables treat apart: an entity of its own
# (Alaska), a military zip code (no position, no zones), a Canadian town the gazetteer
# lacks (the province's centre) and a Canadian address without its province (told by
# the postal code).
ask callook_kl7xy.json "$base/KL7XY/json"
ask hamqth_kl7xy.xml "$base/xml.php?id=$hamqth_id&callsign=KL7XY&prg=test"
for call in KL7XY N4APO VE7XYZ VA3NOP; do
  ask "qrz_$(echo "$call" | tr 'A-Z' 'a-z').xml" "$base/xml/current/?s=$qrz_key;callsign=$call"
done
ask api_va3nop.json "$base/api/v1/call/va3nop"
ask qrz_stale.xml "$base/xml/current/?s=0123456789abcdef0123456789abcdef&callsign=K1ABC"

# Our search: wildcards, name, state and zip patterns, paging.
ask search_w1a.json "$base/api/v1/search?call=W1A*"
ask search_smith_j.json "$base/api/v1/search?last=SMITH&first=J*"
ask search_page.json "$base/api/v1/search?call=W1A*&state=MA&zip=01*&limit=1&offset=0"
ask search_page_2.json "$base/api/v1/search?call=W1A*&state=MA&zip=01*&limit=1&offset=1"
ask search_too_short.json "$base/api/v1/search?call=W*"
ask search_limit_too_big.json "$base/api/v1/search?call=W1*&limit=1000"

# What a search may read is bounded before it reads: a daemon that reads at most two
# rows answers a start that selects two, a page of a pure prefix that ends by its second
# row, and an offset past every row, and refuses the rest with what to narrow. A search
# that tests each station's state, zip or names reads at most a fifth as many (here 1).
main_http=$http main_http_port=$http_port main_line_port=$line_port
start_daemon SEARCH_ROWS=2 ANSWERS_PER_SECOND=100000
narrow="http://$http/api/v1/search"
ask search_bound_at_its_rows.json "$narrow?last=SM*&first=?*"
ask search_bound_prefix_page.json "$narrow?call=W1A*&limit=2"
ask search_bound_prefix_deeper.json "$narrow?call=W1A*&limit=2&offset=1"
ask search_bound_filtered.json "$narrow?call=W1A*&state=MA"
ask search_bound_name_filtered.json "$narrow?last=SM*&state=MA"
ask search_bound_offset_past.json "$narrow?call=AB*&offset=5"
http=$main_http http_port=$main_http_port line_port=$main_line_port

# The same search for the shell, with each station's grid.
"$bin/samapi" query 'w1a*' > "$work/query" || fail "samapi query 'w1a*' exit code"
cat > "$work/query.want" << 'WANT'
W1AB   T ALICE BROWN, SALEM, MA 01970 FN42nm
W1AW   C NEWINGTON ARC, NEWINGTON, CT 06111 FN31pq
W1AXE  G BOB R SMITH, WORCESTER, MA 01601
WANT
cmp -s "$work/query" "$work/query.want" || fail "samapi query 'w1a*': $(cat "$work/query")"
# One station's printout ends with where it is: all that is known, for a PO-box zip
# code its county and zones alone, for a Canadian town its position.
for case in "w1aw|grid: FN31pq|position: 41.6868 -72.7306 (zip)|county: Capitol Region (FIPS 09110)|dxcc: United States (291)|zones: CQ 5, ITU 8" \
  "k1abc|county: Hampden (FIPS 25013)|dxcc: United States (291)|zones: CQ 5, ITU 8" \
  "ve3abc|grid: FN25dj|position: 45.4112 -75.6981 (geocode)|dxcc: Canada (1)|zones: CQ 4, ITU 4"; do
  call=${case%%|*}
  echo "${case#*|}" | tr '|' '\n' > "$work/place.want"
  "$bin/samapi" query "$call" | sed -n '/^note: /,$p' | tail -n +2 > "$work/place" || fail "samapi query $call"
  cmp -s "$work/place" "$work/place.want" || fail "samapi query $call: $(cat "$work/place")"
done
code=0
"$bin/samapi" query 'X9*' > /dev/null || code=$?
[ "$code" = 1 ] || fail "samapi query of no match: exit code $code"
code=0
"$bin/samapi" query 'W*' > /dev/null 2>&1 || code=$?
[ "$code" = 2 ] || fail "samapi query of a one-character start: exit code $code"

# The line service, on the daemon's port and under inetd.
for call in K1ABC W1AW AB1CD VE3ABC K9ZZZ; do
  line_request "$line_port" "$(echo "$call" | tr 'A-Z' 'a-z')
" > "$work/line"
  [ "${UPDATE_GOLDEN:-}" = 1 ] && cp "$work/line" "$here/golden/line_$call.txt"
  cmp -s "$work/line" "$here/golden/line_$call.txt" || fail "line $call: $(cat "$work/line")"
done
printf 'AB1CD\r\n' | "$bin/brevix-lookupd" --config "$conf" --line > "$work/inetd" || fail "--line exit code"
cmp -s "$work/inetd" "$here/golden/line_AB1CD.txt" || fail "--line answer: $(cat "$work/inetd")"
# What telnet clients send before the user's first key: DO ECHO; WILL NEW-ENVIRON and
# WILL LINEMODE, whose option bytes are "'" and '"'; a window size (NAWS) of 80 by 13.
for negotiation in '\377\375\001' '\377\373\047\377\373\042' '\377\372\037\000\120\000\015\377\360'; do
  [ "$(line_request "$line_port" "$(printf "${negotiation}W1AW\r\n")" | head -1 | tr -d '\r')" = "W1AW  CLUB  United States" ] ||
    fail "a telnet client's negotiation spoils the line: $(printf '%s' "$negotiation")"
  printf "${negotiation}W1AW\r\n" | "$bin/brevix-lookupd" --config "$conf" --line | head -1 | grep -q "^W1AW  CLUB" ||
    fail "a telnet client's negotiation spoils the line under inetd: $(printf '%s' "$negotiation")"
done
[ "$(line_request "$line_port" "$(head -c 300 /dev/zero | tr '\0' 'K')")" = "$(printf 'Line too long\r')" ] ||
  fail "a long line is not refused"

# Hostile requests: each answered with its 4xx, within the limits.
# hostile STATUS NAME CURL_ARGS...
hostile() {
  want=$1 name=$2
  shift 2
  got=$(curl -s -o "$work/body" -w '%{http_code}' --max-time 5 "$@" || echo "no answer")
  [ "$got" = "$want" ] || fail "$name: answered $got, not $want"
}
long=$(head -c 20000 /dev/zero | tr '\0' 'A')
hostile 414 "a long URL" "$base/api/v1/call/$long"
head -c 100000 /dev/zero | tr '\0' 'x' > "$work/huge"
hostile 413 "a huge body" --data-binary "@$work/huge" "$base/xml/current/"
hostile 431 "huge headers" -H "X-Filler: $(head -c 20000 /dev/zero | tr '\0' 'y')" "$base/K1ABC/json"
hostile 400 "bad UTF-8 in the path" "$base/api/v1/call/%FF%FE"
hostile 400 "bad UTF-8 in the query" "$base/xml/current/?username=%C0%AF;password=secret"
hostile 400 "a broken escape" "$base/api/v1/search?call=W1A%2"
hostile 404 "dot segments" --path-as-is "$base/../../etc/passwd"
hostile 400 "escaped dot segments" "$base/..%2F..%2Fetc%2Fpasswd/json"
hostile 400 "SQL in the callsign" "$base/api/v1/call/K1ABC'%20OR%20'1'='1"
hostile 400 "SQL in a pattern" "$base/api/v1/search?call=W1A*%27;DROP%20TABLE%20records;--"
hostile 400 "XML in the callsign" "$base/%3Cx%3E%26amp;/xml"
xmllint --noout "$work/body" || fail "the answer to XML in the callsign is not well-formed"
hostile 400 "XML in a QRZ callsign" "$base/xml/current/?s=$qrz_key;callsign=%3C/Key%3E"
xmllint --noout "$work/body" || fail "the QRZ answer to XML in the callsign is not well-formed"
hostile 405 "another method" -X DELETE "$base/K1ABC/json"
hostile 404 "an unknown page" "$base/admin"

# A slow client holds its connection no longer than REQUEST_TIMEOUT, and nobody waits
# for it meanwhile.
python3 - "$http_port" << 'PY' || fail "a slow client"
import socket, sys, time, urllib.request
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
s.sendall(b"GET /K1ABC/json HTTP/1.1\r\nHost: x\r\n")
start = time.time()
with urllib.request.urlopen("http://127.0.0.1:%s/W1AW/json" % sys.argv[1], timeout=2) as r:
    assert r.status == 200
assert time.time() - start < 1, "a request waited for the slow client"
s.settimeout(6)
while s.recv(4096):
    pass
assert time.time() - start < 4.5, "the slow client was held %.1f s" % (time.time() - start)
PY

# Nothing above disturbed the daemon.
ask callook_k1abc.json "$base/K1ABC/json"

# This machine's own programs are answered at any rate: a logger filling in a whole
# log asks 5,000 lookups one after another.
start_daemon ANSWERS_PER_SECOND=3
python3 - "$http_port" << 'PY' || fail "a bulk fill from 127.0.0.1"
import http.client, sys
c = http.client.HTTPConnection("127.0.0.1", int(sys.argv[1]), timeout=10)
calls = ["K1ABC", "W1AW", "AB1CD", "VE3ABC", "K9ZZZ"]
for i in range(5000):
    c.request("GET", "/%s/%s" % (calls[i % len(calls)], "json" if i % 2 else "xml"))
    r = c.getresponse()
    r.read()
    assert r.status == 200, "lookup %d answered %d" % (i + 1, r.status)
PY

# With loopback limited too, a burst past the rate is turned away with 429 and
# Retry-After, each in its protocol's shape so that its client can read it.
start_daemon ANSWERS_PER_SECOND=1 LIMIT_LOOPBACK=yes
python3 - "$http_port" << 'PY' || fail "answers past the rate"
import http.client, json, sys, time
import xml.etree.ElementTree as ET
c = http.client.HTTPConnection("127.0.0.1", int(sys.argv[1]), timeout=10)
def get(path):
    c.request("GET", path)
    r = c.getresponse()
    return r.status, r.getheader("Retry-After"), r.getheader("Content-Type"), r.read().decode()
# start_daemon's probe took the second's answer: the next comes within Retry-After.
for attempt in range(8):
    if get("/K1ABC/json")[0] == 200:
        break
    time.sleep(0.25)
else:
    raise AssertionError("no answer within two seconds at one a second")
def text(xml, name):
    return [e.text for e in ET.fromstring(xml).iter() if e.tag.endswith("}" + name) or e.tag == name]
wait = "Too many lookups: try again in 1 second"
shapes = [
    ("/K1ABC/json", "application/json", lambda b: json.loads(b) == {"status": "UPDATING"}),
    ("/K1ABC/xml", "text/xml; charset=utf-8", lambda b: text(b, "status") == ["UPDATING"]),
    ("/xml.php?id=x&callsign=K1ABC", "text/xml; charset=utf-8", lambda b: text(b, "error") == [wait]),
    ("/xml/current/?s=x;callsign=K1ABC", "text/xml; charset=utf-8", lambda b: text(b, "Error") == [wait]),
    ("/api/v1/call/K1ABC", "application/json", lambda b: json.loads(b) == {"error": "too many lookups: try again in 1 second"}),
]
for path, kind, readable in shapes:
    status, retry, got_kind, body = get(path)
    assert (status, retry, got_kind) == (429, "1", kind), "%s: %s %s %s" % (path, status, retry, got_kind)
    assert readable(body), "%s: %s" % (path, body)
PY

# --check reports on the file as brevix-session's does.
printf 'LISTEN="127.0.0.1:80 nowhere"\nMAX_CONNECTIONS=0\nFOO=1\n' > "$work/bad.conf"
"$bin/brevix-lookupd" --config "$work/bad.conf" --check > "$work/check.out" 2> "$work/check.err" &&
  fail "--check passed a bad file"
cat > "$work/check.want" << WANT
brevix-lookupd: $work/bad.conf line 1: LISTEN must be address:port items ([address]:port for IPv6) or empty
brevix-lookupd: $work/bad.conf line 2: MAX_CONNECTIONS must be a number from 1 to 65536
brevix-lookupd: $work/bad.conf line 3: FOO is not a setting of brevix-lookupd
WANT
cmp -s "$work/check.err" "$work/check.want" || fail "--check said: $(cat "$work/check.err")"
[ "$(cat "$work/check.out")" = "$work/bad.conf: see above" ] || fail "--check summary: $(cat "$work/check.out")"
"$bin/brevix-lookupd" --config "$conf" --check > "$work/check.out" || fail "--check refused a good file"
[ "$(cat "$work/check.out")" = "$conf: all settings taken" ] || fail "--check good: $(cat "$work/check.out")"

shipped="$here/../../lookupd/etc/lookupd.conf"
[ "$("$bin/brevix-lookupd" --config "$shipped" --check)" = "$shipped: all settings taken" ] ||
  fail "the shipped lookupd.conf is not taken whole"

# No password reaches the log.
! grep -q secret "$work"/daemon.*.log || fail "a password was logged"
echo "lookupd cases passed"
