# Shared by the client tests whose programs ask port 80: the test re-runs itself as
# root in network and mount namespaces of its own, where 127.0.0.1:80 is free and
# /etc/hosts may be replaced without touching the machine's, with the fixture callbook
# loaded for port80_daemon below. Sourced with bin, clients (this folder) and the
# test's arguments set.

skip() {
  echo "SKIP: $*"
  exit 77
}

if [ -z "${CLIENTS_OWN_NETWORK:-}" ]; then
  [ "$(id -u)" -eq 0 ] || skip "the daemon must take port 80 in a network namespace of the test's own: run as root"
  for tool in unshare ip; do
    command -v "$tool" > /dev/null || skip "$tool is not installed"
  done
  unshare --net --mount true 2> /dev/null || skip "no network namespace of its own can be made here"
  CLIENTS_OWN_NETWORK=1 exec unshare --net --mount --propagation private sh "$0" "$@"
fi

here=$clients/../lookupd
. "$here/lookupd_support.sh"
ip link set lo up || skip "the namespace's loopback cannot be brought up"
build_release "$work/sam" "CL 1"
"$bin/samapi" load "$work/sam" > /dev/null || fail "samapi load"

# port80_daemon root|systemd: the daemon on 127.0.0.1:80 (any before it stopped),
# started as root as the guide's init script starts it, or handed the socket as
# brevix-lookupd.socket with the guide's drop-in hands it (systemd-socket-activate);
# either way it must run as _brevix.
port80_daemon() {
  if [ -n "${port80_pid:-}" ]; then
    kill "$port80_pid"
    wait "$port80_pid" 2> /dev/null || true
  fi
  launcher=""
  if [ "$1" = systemd ]; then
    command -v systemd-socket-activate > /dev/null || skip "systemd-socket-activate is not installed"
    launcher="systemd-socket-activate -l 127.0.0.1:80"
  fi
  HTTP_PORT=80 LAUNCH_WITH=$launcher start_daemon
  port80_pid=${daemon_pids##* }
  [ "$(ps -o uid= -p "$port80_pid" | tr -d ' ')" = "$(id -u _brevix)" ] ||
    fail "the daemon on port 80 ($1) does not run as _brevix: $(cat "$work/daemon.80.log")"
  [ "$1" = root ] || grep -q "(handed by systemd)" "$work/daemon.80.log" ||
    fail "the daemon was not handed port 80: $(cat "$work/daemon.80.log")"
}
