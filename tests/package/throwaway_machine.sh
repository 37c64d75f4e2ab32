# Whether the installed-package tests may purge the brevix package on this machine, and
# with it the callbook and the users' states. They may in a throwaway testbed
# (autopkgtest's environment) or where BREVIX_TEST_MAY_PURGE=yes says so, and never
# where a station lives: a registered callbook, a built one, or users' states.
# Sourced; needs skip(). require_throwaway_machine skips (exit 77) with what the run
# would destroy.

# Lines naming what a purge would take from this machine's station; none when nothing.
station_data() {
  local registry file count directory
  for registry in /var/lib/samapi/samapi.conf /etc/samapi.conf; do
    [ -f "$registry" ] || continue
    while read -r id directory _; do
      case $id in '' | \#*) continue ;; esac
      echo "the callbook $directory registered under id $id in $registry"
    done <"$registry"
  done
  [ -e /var/lib/brevix/sam/samdb1.dat ] && echo "the callbook in /var/lib/brevix/sam"
  for directory in /var/lib/brevix/state /var/lib/brevix/session/state; do
    [ -d "$directory" ] || continue
    count=$(find "$directory" -mindepth 1 -maxdepth 1 -type f | wc -l)
    [ "$count" -eq 0 ] || echo "$count users' dialogue states in $directory"
  done
  [ -s /var/lib/brevix/session/INF.SYS ] && echo "the users of brevix-session in /var/lib/brevix/session/INF.SYS"
  return 0
}

require_throwaway_machine() {
  local found
  found=$(station_data)
  if [ -n "$found" ]; then
    skip "refused: this machine holds a station's data, which the test's purge of the brevix package would destroy: $(printf '%s' "$found" | paste -sd ';' | sed 's/;/; /g'). Run it in a throwaway testbed (autopkgtest ... -- unshare, lxc or qemu)"
  fi
  if [ -z "${AUTOPKGTEST_TMP:-}${ADT_ARTIFACTS:-}" ] && [ "${BREVIX_TEST_MAY_PURGE:-}" != yes ]; then
    skip "refused: the test installs, removes and purges the brevix package and replaces the BBS's files; it runs in an autopkgtest testbed, or where BREVIX_TEST_MAY_PURGE=yes says this machine may be purged"
  fi
}
