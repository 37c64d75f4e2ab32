#!/bin/sh
# The cost of brevix-lookupd's searches on a callbook of STATIONS synthetic stations
# (samapi generate): the searches that once read a whole two-letter run (last=AB*
# with a first-name pattern, with a deep offset, and as a 40-character pattern), the
# searches closest to the SEARCH_ROWS bound that are still answered (found from the
# callbook's own run sizes), each timed through HTTP on one kept connection, in rounds
# that take every case in turn, against call=W1A*. Prints each case's status, median
# and quartiles and its ratio to W1A*, and the slowest accepted case against 20 ms.
# Run by hand: bench/lookupd/search_bench.sh [BIN_DIR [STATIONS [ROUNDS [DIR]]]]
# (defaults build/bin, 1500000, 30, a folder under /var/tmp kept for the next run).
set -eu
bin=$(cd "${1:-build/bin}" && pwd)
stations=${2:-1500000}
rounds=${3:-30}
dir=${4:-/var/tmp/lookupd-bench-$stations}
for tool in sqlite3 python3; do
  command -v "$tool" > /dev/null || { echo "needs $tool" >&2; exit 2; }
done
. "$(dirname "$0")/synthetic_callbook.sh"

# The searches nearest the bound (SEARCH_ROWS, 20,000 by default; a fifth of it for a
# search that reads each station): the longest runs of a last-name or callsign start
# still within it.
db="$dir/sam/callbook.sqlite"
run_within() { # TABLE KEY LENGTH MOST: the start of that length with the longest run of at most MOST rows
  sqlite3 -readonly "$db" "SELECT CAST(substr($2, 1, $3) AS TEXT) AS p FROM $1 GROUP BY p
                           HAVING count(*) <= $4 ORDER BY count(*) DESC LIMIT 1"
}
wide_last=$(run_within names last 3 20000)
wide_rows=$(sqlite3 -readonly "$db" "SELECT count(*) FROM names WHERE CAST(substr(last, 1, 3) AS TEXT) = '$wide_last'")
read_last=$(run_within names last 4 4000)
read_call=$(run_within records callsign 3 4000)

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
http_port=$(free_port)
cat > "$dir/search.conf" << CONF
LISTEN=127.0.0.1:$http_port
LINE_LISTEN=
ANSWERS_PER_SECOND=1000000
export SAMAPI_REGISTRY=$SAMAPI_REGISTRY
CONF
"$bin/brevix-lookupd" --config "$dir/search.conf" 2> "$dir/search.log" &
daemon=$!
trap 'kill $daemon 2>/dev/null || true' EXIT
sleep 0.5

echo "uptime: $(uptime)"
echo "$stations stations, $rounds rounds; starts nearest the bound: $wide_last (last, index only)," \
  "$read_last (last, each station read), $read_call (call, each station read)"
python3 - "$http_port" "$rounds" "$wide_last" "$read_last" "$read_call" "$wide_rows" << 'PY'
import http.client, statistics, sys, time
port, rounds, wide_last, read_last, read_call = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
deepest = max(0, int(sys.argv[6]) - 100)
forty = "AB*" + "*".join("ABCDEFGHIJKLMNOPQR") + "*Z"
assert len(forty) == 40
cases = [
    ("call=W1A*", "the peer"),
    ("last=AB*&first=QQQQ*", "a first-name filter on a 229k run"),
    ("last=AB*&offset=1000000", "an offset past every match"),
    ("last=" + forty, "a 40-character pattern"),
    ("last=%s*&first=QQQQ*" % wide_last, "index only, nearest the bound"),
    ("last=%s*&offset=%d&limit=100" % (wide_last, deepest), "the last page of that run"),
    ("last=%s*&state=ZZ" % read_last, "each station read, by name"),
    ("call=%s*&state=ZZ" % read_call, "each station read, by callsign"),
]
connection = http.client.HTTPConnection("127.0.0.1", int(port))
def ask(query):
    start = time.perf_counter()
    connection.request("GET", "/api/v1/search?" + query)
    answer = connection.getresponse()
    answer.read()
    return answer.status, time.perf_counter() - start
status = {query: ask(query)[0] for query, _ in cases}
times = {query: [] for query, _ in cases}
for r in range(rounds):
    for k in range(len(cases)):
        query = cases[(k + r) % len(cases)][0]
        times[query].append(ask(query)[1] * 1e3)
def spread(values):
    q = statistics.quantiles(values, n=4)
    return statistics.median(values), q[0], q[2]
peer = statistics.median(times["call=W1A*"])
print("%-46s %6s %8s  %-15s %8s" % ("search", "status", "median", "quartiles", "/ W1A*"))
slowest = 0
for query, what in cases:
    m, low, high = spread(times[query])
    print("%-46s %6d %8.2f  %6.2f-%-8.2f %8.2f  %s" % (query[:46], status[query], m, low, high, m / peer, what))
    if status[query] == 200:
        slowest = max(slowest, m)
print("slowest accepted search: %.2f ms (limit 20 ms: %s); refused ones answer 400 with what to narrow" %
      (slowest, "met" if slowest <= 20 else "NOT met"))
PY
echo "uptime: $(uptime)"
