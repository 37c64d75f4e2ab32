#!/bin/sh
# brevix-lookupd against the HTTP floor of this machine: nginx serving the same JSON
# answer as a static file, both loaded by wrk on the same cores, in alternating rounds
# at 1 and at 64 connections. Prints each side's median latency, p99 and throughput
# (median and range of the rounds), the ratios against nginx and their limits (at 64
# connections: throughput at least 0.6 of nginx's, latency at most twice); then
# the daemon's memory beside the callbook's pages under that load, its CPU time while
# idle, the time of a W1A* search over a callbook of STATIONS stations, and how soon a
# release imported in place answers.
# Run by hand: bench/lookupd/lookupd_bench.sh [BIN_DIR [STATIONS [ROUNDS [DIR]]]]
# (defaults build/bin, 1500000, 5, a folder under /var/tmp kept for the next run).
set -eu
bin=$(cd "${1:-build/bin}" && pwd)
stations=${2:-1500000}
rounds=${3:-5}
dir=${4:-/var/tmp/lookupd-bench-$stations}
for tool in wrk nginx curl python3 taskset; do
  command -v "$tool" > /dev/null || { echo "needs $tool (Debian packages wrk, nginx)" >&2; exit 2; }
done
. "$(dirname "$0")/synthetic_callbook.sh"
call=$(sqlite3 "$dir/sam/callbook.sqlite" "SELECT CAST(callsign AS TEXT) FROM records WHERE callsign >= CAST('W1A' AS BLOB) LIMIT 1")

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
http_port=$(free_port)
nginx_port=$(free_port)
cat > "$dir/lookupd.conf" << CONF
LISTEN=127.0.0.1:$http_port
LINE_LISTEN=
ANSWERS_PER_SECOND=1000000
MAX_CONNECTIONS=1024
MAX_CONNECTIONS_PER_ADDRESS=1024
export SAMAPI_REGISTRY=$SAMAPI_REGISTRY
CONF
# Both servers get the same four cores (or all there are), wrk the others where free.
cores=$(nproc)
server_cpus=0-$(( (cores < 4 ? cores : 4) - 1 ))
load_cpus=$([ "$cores" -gt 4 ] && echo "4-$((cores - 1))" || echo "0-$((cores - 1))")
# Each server starts from a binary dropped from the page cache, read back as exec
# reads it, as a sysop's daemon starts after a boot or an upgrade.
drop_from_cache() {
  python3 -c 'import os, sys
for path in sys.argv[1:]:
    fd = os.open(path, os.O_RDONLY); os.fsync(fd); os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED); os.close(fd)' "$@"
}
drop_from_cache "$bin/brevix-lookupd" "$(command -v nginx)"
taskset -c "$server_cpus" "$bin/brevix-lookupd" --config "$dir/lookupd.conf" 2> "$dir/lookupd.log" &
daemon=$!
mkdir -p "$dir/www/$call" "$dir/nginx"
cat > "$dir/nginx.conf" << CONF
worker_processes 4;
pid $dir/nginx/nginx.pid;
error_log $dir/nginx/error.log;
daemon off;
events { worker_connections 1024; }
http {
  access_log off;
  types { application/json json; }
  default_type application/json;
  client_body_temp_path $dir/nginx; proxy_temp_path $dir/nginx; fastcgi_temp_path $dir/nginx;
  uwsgi_temp_path $dir/nginx; scgi_temp_path $dir/nginx;
  server { listen 127.0.0.1:$nginx_port; root $dir/www; }
}
CONF
swap_daemon=""
trap 'kill $daemon $nginx $swap_daemon 2>/dev/null || true' EXIT
sleep 0.5
curl -s "http://127.0.0.1:$http_port/$call/json" > "$dir/www/$call/json"
grep -q '"VALID"' "$dir/www/$call/json" || { echo "the daemon does not answer $call" >&2; exit 1; }
taskset -c "$server_cpus" nginx -c "$dir/nginx.conf" -p "$dir/nginx" 2> "$dir/nginx/start.log" &
nginx=$!
sleep 0.5
[ "$(curl -s "http://127.0.0.1:$nginx_port/$call/json")" = "$(cat "$dir/www/$call/json")" ] ||
  { echo "nginx does not serve the same answer" >&2; exit 1; }

echo "uptime: $(uptime)"
echo "callsign $call, $stations stations, $rounds rounds of 5 s each side, servers on cpus $server_cpus," \
  "both started from binaries dropped from the page cache"
python3 - "$http_port" "$nginx_port" "$call" "$rounds" "$load_cpus" "$daemon" << 'PY'
import re, statistics, subprocess, sys, time, urllib.request
lookupd_port, nginx_port, call, rounds, load_cpus, daemon = sys.argv[1:7]
rounds = int(rounds)

def to_ms(text):
    found = re.match(r"([\d.]+)(us|ms|s|m)$", text)
    if not found:
        sys.exit("wrk gave a time of %r" % text)
    value, unit = found.groups()
    return float(value) * {"us": 0.001, "ms": 1, "s": 1000, "m": 60000}[unit]

def wrk(port, connections):
    threads = 1 if connections == 1 else 4
    out = subprocess.run(["taskset", "-c", load_cpus, "wrk", "-t%d" % threads, "-c%d" % connections, "-d5s",
                          "--latency", "http://127.0.0.1:%s/%s/json" % (port, call)],
                         capture_output=True, text=True, check=True).stdout
    if "50%" not in out:
        sys.exit("wrk on port %s: %s" % (port, out))
    p50 = to_ms(re.search(r"^\s+50%\s+(\S+)", out, re.M).group(1))
    p99 = to_ms(re.search(r"^\s+99%\s+(\S+)", out, re.M).group(1))
    rps = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    errors = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    if errors:
        sys.exit("wrk saw %s failed answers on port %s" % (errors.group(1), port))
    return p50, p99, rps

def rss():
    fields = dict(line.split(":", 1) for line in open("/proc/%s/status" % daemon))
    return int(fields["RssAnon"].split()[0]), int(fields["RssFile"].split()[0])

def spread(values):
    return "%.3g [%.3g..%.3g]" % (statistics.median(values), min(values), max(values))

peak_anon = 0
for connections in (1, 64):
    results = {"lookupd": [], "nginx": []}
    for r in range(rounds):
        order = [("lookupd", lookupd_port), ("nginx", nginx_port)]
        if r % 2:
            order.reverse()
        for name, port in order:
            results[name].append(wrk(port, connections))
            if name == "lookupd":
                peak_anon = max(peak_anon, rss()[0])
    print("\n%d connection%s" % (connections, "" if connections == 1 else "s"))
    for name in ("lookupd", "nginx"):
        p50s, p99s, rpss = zip(*results[name])
        print("  %-8s median latency %s ms, p99 %s ms, %s answers/s" % (name, spread(p50s), spread(p99s), spread(rpss)))
    latency = [l[0] / n[0] for l, n in zip(results["lookupd"], results["nginx"])]
    throughput = [l[2] / n[2] for l, n in zip(results["lookupd"], results["nginx"])]
    latency_limit, throughput_limit = (1.5, 0.5) if connections == 1 else (2.0, 0.6)
    print("  latency ratio lookupd/nginx %s (limit <= %g): %s" %
          (spread(latency), latency_limit, "met" if statistics.median(latency) <= latency_limit else "NOT met"))
    print("  throughput ratio lookupd/nginx %s (limit >= %g): %s" %
          (spread(throughput), throughput_limit,
           "met" if statistics.median(throughput) >= throughput_limit else "NOT met"))

anon, mapped = rss()
print("\nresident memory: %.1f MiB of its own at most under load (limit 32 MiB: %s), %.1f MiB of file pages now" %
      (peak_anon / 1024, "met" if peak_anon <= 32 * 1024 else "NOT met", mapped / 1024))

def cpu_ticks():
    fields = open("/proc/%s/stat" % daemon).read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])

before = cpu_ticks()
time.sleep(10)
idle = cpu_ticks() - before
print("CPU while idle for 10 s: %d ticks (limit 0: %s)" % (idle, "met" if idle == 0 else "NOT met"))

times = []
for _ in range(200):
    start = time.perf_counter()
    with urllib.request.urlopen("http://127.0.0.1:%s/api/v1/search?call=W1A*&limit=100" % lookupd_port) as answer:
        answer.read()
    times.append((time.perf_counter() - start) * 1000)
times.sort()
median = statistics.median(times)
print("search call=W1A* (100 a page), through HTTP: median %.2f ms, quartiles %.2f..%.2f ms (limit 5 ms: %s)" %
      (median, times[50], times[150], "met" if median <= 5 else "NOT met"))
PY

# How soon a release put in place answers: a small callbook imported 20 times over the
# live one of a daemon of its own; from samapi's exit to the first answer of the new
# release, and the import's own time, which no lock of the daemon's may lengthen.
swap_dir=$dir/swap
mkdir -p "$swap_dir"
[ -d "$swap_dir/uls" ] || "$bin/samapi" generate --records 1000 --seed 3 "$swap_dir/uls" > /dev/null
export SAMAPI_REGISTRY="$swap_dir/registry"
"$bin/samapi" import --uls "$swap_dir/uls" --release "SWAP 0" "$swap_dir/sam" > /dev/null
"$bin/samapi" load "$swap_dir/sam" > /dev/null
swap_call=$(sqlite3 "$swap_dir/sam/callbook.sqlite" "SELECT CAST(callsign AS TEXT) FROM records LIMIT 1")
swap_port=$(free_port)
printf 'LISTEN=127.0.0.1:%s\nLINE_LISTEN=\nANSWERS_PER_SECOND=1000000\nexport SAMAPI_REGISTRY=%s\n' \
  "$swap_port" "$SAMAPI_REGISTRY" > "$swap_dir/lookupd.conf"
"$bin/brevix-lookupd" --config "$swap_dir/lookupd.conf" 2> "$swap_dir/lookupd.log" &
swap_daemon=$!
sleep 0.5
python3 - "$bin/samapi" "$swap_dir" "$swap_port" "$swap_call" << 'PY'
import json, statistics, subprocess, sys, time, urllib.request
samapi, swap_dir, port, call = sys.argv[1:5]
def stamp():
    with urllib.request.urlopen("http://127.0.0.1:%s/api/v1/call/%s" % (port, call)) as answer:
        return json.loads(answer.read())["release"]
pickups, imports = [], []
for n in range(1, 21):
    started = time.perf_counter()
    subprocess.run([samapi, "import", "--uls", swap_dir + "/uls", "--release", "SWAP %d" % n, swap_dir + "/sam"],
                   check=True, stdout=subprocess.DEVNULL)
    done = time.perf_counter()
    while stamp() != "SWAP %d" % n:
        if time.perf_counter() - done > 10:
            sys.exit("release SWAP %d not taken up in 10 s" % n)
    pickups.append((time.perf_counter() - done) * 1000)
    imports.append((done - started) * 1000)
print("a release imported in place answers %.1f ms [%.1f..%.1f] after the import ends; the import of 1,000 stations"
      " takes %.0f ms [%.0f..%.0f] with the daemon running" %
      (statistics.median(pickups), min(pickups), max(pickups), statistics.median(imports), min(imports), max(imports)))
PY
