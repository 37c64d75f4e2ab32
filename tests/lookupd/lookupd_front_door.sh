#!/bin/sh
# What reaches brevix-lookupd's HTTP side before a request is whole: raw requests whose
# framing RFC 9112 forbids are refused and their connections closed, their rest never
# answered as a request; a long target or header block gets its 4xx, never a silent
# close; a request or body trickled byte by byte is cut off at REQUEST_TIMEOUT from the
# connection's opening, not kept by every byte; and 1,000 slow connections from 50
# loopback addresses keep no quick client out (its answer times are printed).
# Usage: lookupd_front_door.sh BIN_DIR.
set -eu
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lookupd_support.sh"

build_release "$work/sam" "LK 1"
"$bin/samapi" load "$work/sam" > /dev/null || fail "samapi load"
start_daemon REQUEST_TIMEOUT=2 MAX_REQUEST_BYTES=8192
failures=""

python3 - "$http_port" << 'PY' || failures="$failures framing"
import socket, sys
port = int(sys.argv[1])
def exchange(raw):
    """The statuses answered to raw, and whether the daemon closed the connection."""
    s = socket.create_connection(("127.0.0.1", port))
    s.settimeout(1.0)
    s.sendall(raw)
    data, closed = b"", False
    try:
        while True:
            chunk = s.recv(65536)
            if not chunk:
                closed = True
                break
            data += chunk
    except (socket.timeout, ConnectionResetError):
        pass
    s.close()
    return [int(line.split()[1]) for line in data.split(b"\n") if line.startswith(b"HTTP/1.")], closed
smuggled = b"GET /W1AW/json HTTP/1.1\r\nHost: x\r\n\r\n"
post = b"POST /api/v1/call/w1aw HTTP/1.1\r\nHost: x\r\n"
def target(query):
    return ("GET /xml.php?" + query + " HTTP/1.1\r\nHost: x\r\n\r\n").encode()
cases = [  # name, request, statuses wanted, closed wanted
    ("differing Content-Length", post + b"Content-Length: 0\r\nContent-Length: 38\r\n\r\n" + smuggled, [400], True),
    ("a Content-Length list that differs", post + b"Content-Length: 38, 0\r\n\r\n" + smuggled, [400], True),
    ("Content-Length with chunked", post + b"Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + smuggled, [400], True),
    ("chunked not last", post + b"Transfer-Encoding: chunked, gzip\r\n\r\n" + smuggled, [400], True),
    ("a coding besides chunked", post + b"Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n" + smuggled, [501], True),
    ("300 parameters", ("GET /xml.php?" + "&".join("p%d=v" % i for i in range(300)) + " HTTP/1.1\r\nHost: x\r\n\r\n").encode(), [200], False),
    ("512 parameters", target("&" * 511), [200], False),
    # More than the library has memory to split: refused before it tries.
    ("513 parameters", target("&" * 512), [414], True),
    ("a target of only separators", target("&" * 8000), [414], True),
    ("513 parameters after an answer", smuggled + target("&" * 512), [200, 414], True),
    ("a target beyond MAX_REQUEST_BYTES", ("GET /W1AW/json?" + "a" * 9000 + " HTTP/1.1\r\nHost: x\r\n\r\n").encode(), [414], True),
    ("a very long target", ("GET /W1AW/json?" + "a" * 100000 + " HTTP/1.1\r\nHost: x\r\n\r\n").encode(), [414], True),
    ("2,000 header fields", b"GET /W1AW/json HTTP/1.1\r\nHost: x\r\n" + b"X: y\r\n" * 2000 + b"\r\n", [431], True),
    ("the same Content-Length twice", b"GET /W1AW/json HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\nx", [200], False),
    ("a chunked body", b"GET /W1AW/json HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nx\r\n0\r\n\r\n", [200], False),
]
failed = 0
for name, raw, statuses, closed in cases:
    got = exchange(raw)
    # The library's own refusals come with their status line twice: what counts is
    # that no other answer, above all none to a smuggled request, comes.
    if (sorted(set(got[0])), got[1]) != (statuses, closed):
        print("FAIL: %s: answered %s, closed %s; wanted %s, closed %s" % (name, got[0], got[1], statuses, closed))
        failed += 1
sys.exit(1 if failed else 0)
PY

# Trickled: a header byte, or a body byte, every 0.4 s; cut off at about 2 s.
python3 - "$http_port" << 'PY' || failures="$failures deadline"
import socket, sys, time
port = int(sys.argv[1])
trickles = {
    "headers": (b"GET /W1AW/json HTTP/1.1\r\nHost: x\r\n", b"X"),
    "a body": (b"POST /api/v1/call/w1aw HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n", b"x"),
}
failed = 0
for name, (opening, byte) in trickles.items():
    s = socket.create_connection(("127.0.0.1", port))
    start = time.monotonic()
    s.sendall(opening)
    s.settimeout(0.4)
    cut = None
    while time.monotonic() - start < 8:
        try:
            s.sendall(byte)
            if s.recv(4096) == b"":
                cut = time.monotonic() - start
                break
        except socket.timeout:
            continue
        except (BrokenPipeError, ConnectionResetError):
            cut = time.monotonic() - start
            break
    s.close()
    print("%s trickled: cut off after %s" % (name, "%.1f s" % cut if cut else "more than 8 s"))
    if cut is None or not 1.5 <= cut <= 4:
        failed += 1
sys.exit(1 if failed else 0)
PY

# 1,000 slow connections from 127.0.0.10-59 (a new one for each the daemon cuts off)
# while a quick client on 127.0.0.1 asks twenty times.
python3 - "$http_port" > "$work/crowd.log" 2>&1 << 'PY' &
import asyncio, resource, sys, time
port = int(sys.argv[1])
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, 4096)), hard))
made = 0
async def slow(address):
    global made
    while True:
        try:
            reader, writer = await asyncio.open_connection("127.0.0.1", port, local_addr=(address, 0))
            made += 1
            if made % 250 == 0:
                print(made, flush=True)
            writer.write(b"GET /W1AW/json HTTP/1.1\r\nHost: x\r\n")
            while True:
                await asyncio.sleep(0.5)
                writer.write(b"X")
                await writer.drain()
                if reader.at_eof():
                    break
        except OSError:
            await asyncio.sleep(0.05)
async def main():
    tasks = [asyncio.ensure_future(slow("127.0.0.%d" % (10 + i % 50))) for i in range(1000)]
    await asyncio.sleep(30)
asyncio.run(main())
PY
crowd=$!
daemon_pids="$daemon_pids $crowd"
sleep 3
: > "$work/times"
for _ in $(seq 20); do
  curl -s -o /dev/null --max-time 2 -w '%{http_code} %{time_total}\n' "http://$http/W1AW/json" >> "$work/times" || true
  sleep 0.1
done
kill "$crowd" 2> /dev/null || true
made=$(grep -x "[0-9]*" "$work/crowd.log" | tail -n 1)
echo "the quick client's answer times beside $made slow connections (s): $(cut -d' ' -f2 "$work/times" | tr '\n' ' ')"
[ "${made:-0}" -ge 1000 ] || failures="$failures crowd(only ${made:-0} slow connections made: $(cat "$work/crowd.log"))"
awk '$1 != 200 || $2 > 0.1 { late++ } END { exit late > 0 }' "$work/times" || failures="$failures quick-client"
# At the smallest MAX_REQUEST_BYTES, a target of 512 parameters beside a thousand short
# header fields still gets its 431 rather than hanging unanswered.
start_daemon REQUEST_TIMEOUT=2 MAX_REQUEST_BYTES=1024
python3 - "$http_port" << 'PY' || failures="$failures small-setting"
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
s.settimeout(4)
s.sendall(b"GET /xml.php?" + b"&" * 511 + b" HTTP/1.1\r\nHost: x\r\n" + b"X:y\r\n" * 1000 + b"\r\n")
data = b""
while chunk := s.recv(65536):
    data += chunk
if not data.startswith(b"HTTP/1.1 431"):
    sys.exit("FAIL: 512 parameters and 1,000 fields at MAX_REQUEST_BYTES=1024: answered %r" % data[:40])
PY
[ -z "$failures" ] || fail "$failures"
echo "PASS: framing refused and closed, trickles cut off, the quick client answered beside the slow crowd"
