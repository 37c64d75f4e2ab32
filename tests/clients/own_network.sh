# Shared by the client tests whose programs ask port 80: the test re-runs itself as
# root in network and mount namespaces of its own, where 127.0.0.1:80 is free and
# /etc/hosts may be replaced without touching the machine's, and starts brevix-lookupd
# there on 127.0.0.1:80 over the fixture callbook, as root as the guide's "without
# systemd" does, the daemon then running as _brevix. Sourced with bin, clients (this
# folder) and the test's arguments set; sets http as lookupd_support.sh does.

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
HTTP_PORT=80 start_daemon
# Started as root, as the init script starts it, the daemon keeps port 80 as _brevix.
[ "$(ps -o uid= -p "${daemon_pids##* }" | tr -d ' ')" = "$(id -u _brevix)" ] ||
  fail "the daemon on port 80 does not run as _brevix: $(cat "$work/daemon.80.log")"
