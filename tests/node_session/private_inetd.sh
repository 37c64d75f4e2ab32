# Sourced by the scripts that serve brevix-session with Debian's openbsd-inetd: a free
# port, and an inetd of their own that leaves the system's inetd, if one runs, alone.

INETD=/usr/sbin/inetd

# A 127.0.0.1 port nothing listens on.
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# inetd keeps its pid in /run/inetd.pid: a mount namespace with a private /run keeps
# the system's one untouched. Without such a namespace an inetd of our own can run only
# where no system inetd does. Returns 1 when neither holds.
private_inetd_possible() {
  if unshare -m true 2>/dev/null; then PRIVATE_RUN=(unshare -m sh -c 'mount -t tmpfs none /run && exec "$0" "$@"')
  else PRIVATE_RUN=(); [ ! -e /run/inetd.pid ]; fi
}

# start_private_inetd CONF LOG PORT: inetd in the foreground on CONF, logging to LOG;
# sets INETD_PID and returns once PORT on 127.0.0.1 listens (1, with the log shown,
# when it does not within ten seconds).
start_private_inetd() {
  "${PRIVATE_RUN[@]}" "$INETD" -d -i "$1" >"$2" 2>&1 &
  INETD_PID=$!
  for _ in $(seq 100); do
    if ss -ltn | grep -q "127.0.0.1:$3 "; then return 0; fi
    sleep 0.1
  done
  echo "FAIL: inetd does not listen on 127.0.0.1:$3"; cat "$2"; return 1
}
