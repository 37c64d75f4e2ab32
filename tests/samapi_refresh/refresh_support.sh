# Shared by the refresh tests: a scratch directory, a licence server of the test's own
# on a free port of 127.0.0.1, settings for samapi refresh, and checks. Sourced with
# bin (the built programs) and here (this folder) set.

work=$(mktemp -d)
server_pids=""
cleanup() {
  for pid in $server_pids; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export SAMAPI_REGISTRY="$work/registry"
unset SAMAPI

# at_time WHEN COMMAND...: the command with the clock at WHEN, running on from there.
# libfaketime is preloaded directly: the faketime wrapper's semaphore, laid out for the
# host's word size, hangs a 32-bit program (armhf under qemu).
at_time() {
  when=$1
  shift
  LD_PRELOAD='/usr/$LIB/faketime/libfaketime.so.1' FAKETIME="@$when" "$@"
}
# Skips the test unless faketime is installed and reaches the suite's programs.
require_fake_clock() {
  command -v faketime > /dev/null || { echo "faketime missing: skipped"; exit 77; }
  [ "$(TZ=UTC at_time "2001-09-09 01:46:40" "$bin/clock_probe" | cut -c1-9)" = 100000000 ] || {
    echo "libfaketime does not reach the suite's programs here (Debian 12's armhf library has only the 32-bit time calls): skipped"
    exit 77
  }
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# start_server NAME ROOT [--cert CERT --key KEY]: serves ROOT; sets ${NAME}_port.
start_server() {
  name=$1 root=$2
  shift 2
  python3 "$here/licence_server.py" "$root" --port-file "$work/$name.port" --log "$work/$name.log" "$@" > /dev/null &
  server_pids="$server_pids $!"
  tries=0
  while [ ! -s "$work/$name.port" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || fail "the $name server did not start"
    sleep 0.1
  done
  eval "${name}_port=\$(cat \"\$work/$name.port\")"
}

# write_settings FILE BASE_URL [KEY=VALUE ...]: settings for LIVE=$work/sam and
# CACHE=$work/cache with the licence files under BASE_URL; a KEY=VALUE given replaces
# the line of that key (a key may be set only once). The tests' licence files are of
# 2025, so their releases would be stale at every run: MAX_REFRESH_AGE_DAYS is a
# century unless max_refresh_age_days says otherwise (the week simulation's fixed clock).
write_settings() {
  file=$1 base=$2
  shift 2
  {
    echo "# written by the refresh test"
    for line in "LIVE=$work/sam" "CACHE=$work/cache" "ULS_WEEKLY_URL=$base/l_amat.zip" \
      "ULS_DAILY_URL=$base/l_am_%a.zip" "ISED_URL=$base/amateur_delim.zip" "RETRY_SECONDS=0" \
      "MAX_REFRESH_AGE_DAYS=${max_refresh_age_days:-36500}"; do
      for given in "$@"; do
        [ "${given%%=*}" != "${line%%=*}" ] || continue 2
      done
      echo "$line"
    done
    for line in "$@"; do echo "$line"; done
  } > "$file"
}

# serve_week WEEK_DIR EMPTY_DAILY: serves $work/srv over HTTP holding the weekly and
# the Canadian list of WEEK_DIR (samapi generate's output) and EMPTY_DAILY, a daily
# without licences, under every day's name; sets srv and settings (written for it).
serve_week() {
  srv=$work/srv
  mkdir -p "$srv"
  cp "$1/l_amat.zip" "$1/amateur_delim.zip" "$srv/"
  for day in sun mon tue wed thu fri sat; do cp "$2" "$srv/l_am_$day.zip"; done
  start_server http "$srv"
  settings=$work/refresh.conf
  write_settings "$settings" "http://127.0.0.1:$http_port"
}

# refresh EXPECTED_EXIT ARGS...: runs samapi refresh ($samapi_program when set); its
# standard error is in $work/refresh.err afterwards. A run that hangs is ended after
# two minutes (exit 124).
refresh() {
  expected=$1
  shift
  status=0
  timeout 120 "${samapi_program:-$bin/samapi}" refresh "$@" > "$work/refresh.out" 2> "$work/refresh.err" || status=$?
  [ "$status" -eq "$expected" ] || {
    cat "$work/refresh.out" "$work/refresh.err" >&2
    fail "samapi refresh $* exited $status, expected $expected"
  }
}

expect_in() {
  grep -qF -- "$2" "$1" || {
    cat "$1" >&2
    fail "\"$2\" not in $1"
  }
}

# A listing of every file of the live release with its checksum.
live_snapshot() { (cd "$work/sam" && find . -type f -exec sha256sum {} + | LC_ALL=C sort); }

# stamp: the first line of the live release's samdb1.dat, without its line end.
stamp() { head -n 1 "$work/sam/samdb1.dat" | tr -d '\r'; }
