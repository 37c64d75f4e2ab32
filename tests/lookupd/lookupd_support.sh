# Shared by the lookup daemon's tests: a scratch directory, the fixture callbook built
# and registered there, and a daemon of the test's own on free ports of 127.0.0.1.
# Sourced with bin (the built programs) and here (this folder) set.

work=$(mktemp -d)
daemon_pids=""
cleanup() {
  for pid in $daemon_pids; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export SAMAPI_REGISTRY="$work/registry"
unset SAMAPI

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for tool in curl jq xmllint python3; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

# Started as root, the daemon runs as _brevix, as it does from the package: that account
# reads the fixture callbook, and where the package never made it the test does as the
# package's postinst would.
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$work"
  getent passwd _brevix > /dev/null || adduser --system --group --quiet --home /var/lib/brevix/session \
    --no-create-home --gecos "brevix-session, callbook service for packet nodes" _brevix
fi

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# build_release DIR STAMP [STREET]: the fixture callbook in DIR, K1ABC living at STREET.
build_release() {
  mkdir -p "$work/uls.$2"
  cp "$here/fixture/HD.dat" "$here/fixture/AM.dat" "$work/uls.$2/"
  sed "s/|1 MAIN ST|/|${3:-1 MAIN ST}|/" "$here/fixture/EN.dat" > "$work/uls.$2/EN.dat"
  "$bin/samapi" import --uls "$work/uls.$2" --canada "$here/fixture/amateur_delim.txt" --release "$2" "$1" \
    > "$work/import.log" 2>&1 || fail "import of $2: $(cat "$work/import.log")"
}

# start_daemon [SETTING ...]: brevix-lookupd over the registered callbook, its HTTP side
# on HTTP_PORT when that is set, started through LAUNCH_WITH (a command and its
# arguments) when that is set; sets http (host:port of the HTTP side) and line_port.
start_daemon() {
  http_port=${HTTP_PORT:-$(free_port)}
  line_port=$(free_port)
  conf="$work/lookupd.$http_port.conf"
  {
    echo "LISTEN=127.0.0.1:$http_port"
    echo "LINE_LISTEN=127.0.0.1:$line_port"
    echo "export SAMAPI_REGISTRY=$SAMAPI_REGISTRY"
    for setting in "$@"; do echo "$setting"; done
  } > "$conf"
  ${LAUNCH_WITH:-} "$bin/brevix-lookupd" --config "$conf" 2> "$work/daemon.$http_port.log" &
  daemon_pids="$daemon_pids $!"
  http="127.0.0.1:$http_port"
  tries=0
  until curl -s -o /dev/null "http://$http/"; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || fail "the daemon did not start: $(cat "$work/daemon.$http_port.log")"
    sleep 0.05
  done
}

# line_request PORT TEXT: what the line service answers to TEXT.
line_request() {
  python3 - "$1" "$2" << 'PY'
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=10)
s.sendall(sys.argv[2].encode("utf-8", "surrogateescape"))
data = b""
while True:
    chunk = s.recv(4096)
    if not chunk:
        break
    data += chunk
sys.stdout.buffer.write(data)
PY
}
