# A local licence mirror for the guide's mirror step: the end-to-end stations in a
# weekly, seven empty dailies and a small Canadian list, served over HTTP
# on 127.0.0.1 by the refresh tests' licence server. Sourced; needs SRC, fail().
# start_local_mirror DIR MM/DD/YYYY CANADIAN_ZIP: makes DIR's files with the weekly of
# that date and the Canadian list given (samapi generate --canada's), starts the server
# and sets mirror_url and mirror_pid.
start_local_mirror() {
  local dir=$1 dated=$2 canadian=$3 day file
  mkdir -p "$dir/uls" "$dir/empty" "$dir/srv"
  python3 "$SRC/tests/fbb_e2e/make_uls.py" "$dir/uls" "$dated"
  (cd "$dir/uls" && zip -q -X "$dir/srv/l_amat.zip" EN.dat AM.dat HD.dat)
  for file in EN AM HD; do : >"$dir/empty/$file.dat"; done
  for day in sun mon tue wed thu fri sat; do
    (cd "$dir/empty" && zip -q -X "$dir/srv/l_am_$day.zip" EN.dat AM.dat HD.dat)
  done
  cp "$canadian" "$dir/srv/amateur_delim.zip"
  python3 "$SRC/tests/samapi_refresh/licence_server.py" "$dir/srv" --port-file "$dir/http.port" \
    --log "$dir/http.log" >/dev/null &
  mirror_pid=$!
  for _ in $(seq 100); do [ -s "$dir/http.port" ] && break; sleep 0.1; done
  [ -s "$dir/http.port" ] || fail "the licence server did not start"
  mirror_url=http://127.0.0.1:$(cat "$dir/http.port")
}
