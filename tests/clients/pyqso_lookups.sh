#!/bin/sh
# pyqso's QRZ and HamQTH lookups, its own code from Debian's package, against
# brevix-lookupd over the test callbook (pyqso_lookups.py says what is checked).
# Usage: pyqso_lookups.sh BIN_DIR.
set -eu
bin=$1
clients=$(cd "$(dirname "$0")" && pwd)
here=$clients/../lookupd
. "$here/lookupd_support.sh"

# pyqso and its Gtk bindings are Debian's, for Debian's own python3.
/usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "3.0"); import pyqso.callsign_lookup' 2> /dev/null ||
  { echo "SKIP: Debian's pyqso is not installed"; exit 77; }

build_release "$work/sam" "PQ 1"
"$bin/samapi" load "$work/sam" > /dev/null || fail "samapi load"
start_daemon ANSWERS_PER_SECOND=1 LIMIT_LOOPBACK=yes
limited=$http
start_daemon PASSWORDS=secret
/usr/bin/python3 "$clients/pyqso_lookups.py" "$http" secret "$limited" || fail "pyqso's lookups"
echo "pyqso lookups passed"
