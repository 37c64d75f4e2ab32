#!/bin/bash
# End-to-end test under the real Linux BBS: xfbbd on a free loopback port in a scratch
# directory, brevix installed through the PG entry (which converts the BBS's files as
# fbbsync does), a callbook imported from a few ULS rows, and scripted telnet users
# holding a dialogue.
# Usage: run_e2e.sh BIN_DIR SOURCE_DIR. Exit 77 (skipped) when the BBS is not installed.
set -euo pipefail
BIN=$(cd "${1:?usage: run_e2e.sh BIN_DIR SOURCE_DIR}" && pwd)
SRC=$(cd "${2:?usage: run_e2e.sh BIN_DIR SOURCE_DIR}" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)

if ! command -v xfbbd >/dev/null || ! command -v ss >/dev/null; then
  echo "SKIP: xfbbd (Debian package fbb) is not installed"; exit 77
fi
for program in brevix brevix-pg korvel tavold samapi fbbsync; do
  [ -x "$BIN/$program" ] || { echo "FAIL: $BIN/$program has not been built"; exit 1; }
done

# brevix cuts its own path at the first "." to find BREVIX.CFG: no dot in the tree.
S=$(mktemp -d /tmp/fbbe2eXXXXXX)
cleanup() { "$HERE/stop.sh" "$S" >/dev/null 2>&1 || true; rm -rf "$S"; }
trap cleanup EXIT
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')

# The callbook: imported from ULS rows, loaded under id 153, its zip index built.
python3 "$HERE/make_uls.py" "$S/uls"
mkdir -p "$S/brx"
export SAMAPI_REGISTRY="$S/samapi.conf" SAMAPI=153
"$BIN/samapi" import --uls "$S/uls" --release "E2E 2026-12-20" "$S/brx/sam" >"$S/import.log" 2>&1 \
  || { echo "FAIL: samapi import"; cat "$S/import.log"; exit 1; }
"$BIN/samapi" load --id 153 "$S/brx/sam" >/dev/null
# korvel writes TROQZIP.DAT into its current directory.
(cd "$S/brx/sam" && "$BIN/korvel" "$S/brx/sam") >"$S/korvel.log" 2>&1 || true
[ -s "$S/brx/sam/TROQZIP.DAT" ] || { echo "FAIL: korvel wrote no zip index"; cat "$S/korvel.log"; exit 1; }

# brevix as the package installs it: a link beside its BREVIX.CFG, started by the entry.
# The message files follow the languages of the BBS's langue.sys (ENGLISH, FRANCAIS):
# the user's language index in inf.sys picks the file by that position.
mkdir -p "$S/brx/pg" "$S/brx/state" "$S/brx/bbs"
ln -s "$BIN/brevix" "$S/brx/pg/brevix"
cat >"$S/brx/pg/BREVIX.CFG" <<CFG
$S/brx/bbs/INIT.SRV
$S/brx/state/
$S/brx/sam
10
$SRC/messages/ENGLISH.TXT
$SRC/messages/FRENCH.TXT
CFG

# The PG entry goes into the BBS's pg directory under the name brevix.
mkdir -p "$S/entry"
ln -s "$BIN/brevix-pg" "$S/entry/brevix"
FBB_ASKINFO=NO "$HERE/setup.sh" "$S" "$PORT" "$S/entry/brevix" >"$S/setup.log" 2>&1 \
  || { echo "FAIL: the BBS did not start"; cat "$S/setup.log"; exit 1; }
cat >"$S/pg/brevix.conf" <<CONF
FBBCONF=$S/conf/fbb.conf
SYSDIR=$S/brx/bbs/
BREVIX=$S/brx/pg/brevix
TAVOLD=$BIN/tavold
export SAMAPI_REGISTRY=$S/samapi.conf SAMAPI=153
CONF

session() { timeout 150 python3 "$HERE/fbb_session.py" --port "$PORT" --idle 1.5 --timeout 20 --total 140 "$@"; }

failures=0
expect() {  # expect TRANSCRIPT TEXT WHAT
  if grep -qF -- "$2" "$1"; then echo "ok: $3"; else echo "FAIL: $3: \"$2\" not in $1"; failures=$((failures + 1)); fi
}

# First user, English: a name and a home BBS set with the BBS's own commands, which
# the BBS writes into inf.sys and its white pages; then the service.
session --call K6TEN --before "N John" --before "NH N0BBS" --pg brevix \
  "H" "C" "K6TEN" "N0NONE" "F" "N" "JACKSON" "" "" "F" "Z" "94105" "F" "B" >"$S/english.txt" 2>&1 || true
cat "$S/english.txt"
expect "$S/english.txt" "Hello John (K6TEN), welcome to the callbook of Testville." "greeting with the name set by N"
expect "$S/english.txt" "Questions about the callbook go to Jean, N0SYS." "menu help with the sysop from fbb.conf"
expect "$S/english.txt" "JOHN Q JACKSON" "the callsign lookup shows the station"
expect "$S/english.txt" "Home BBS: N0BBS" "the home BBS comes from the white pages the BBS wrote"
expect "$S/english.txt" "That callsign is not in the callbook." "a callsign that is not found"
expect "$S/english.txt" "W6XYZ MARY   JACKSON" "the name search lists both JACKSONs"
expect "$S/english.txt" " N6ABC PAUL R SMITH" "the zip-code page lists the stations of 94105"
expect "$S/english.txt" "73 John, thanks for using the callbook of Testville." "B says farewell"
expect "$S/english.txt" "<<< connection closed by BBS >>>" "B ends the connection"

# Second user, French: the BBS's option OL picks its second language (FRANCAIS in the
# langue.sys setup.sh copies), which the BBS keeps as index 1 in inf.sys, so brevix
# takes the second message file of BREVIX.CFG. The callsign maps to English at first
# login, so only OL can make the texts French.
session --call K7TRE --before "N Pierre" --before "OL 2" --pg brevix \
  "H" "C" "K6TEN" "M" >"$S/french.txt" 2>&1 || true
cat "$S/french.txt"
expect "$S/french.txt" "Bonjour Pierre (K7TRE), bienvenue dans le callbook de Testville." "a French user's greeting"
expect "$S/french.txt" "C=Indicatif  N=Nom  Z=Code postal  H=Aide  F=Fin  M=BBS  B=Au revoir" "the French menu line"
expect "$S/french.txt" "Questions sur le callbook : Jean, N0SYS." "the French menu help"
expect "$S/french.txt" "Indicatif (H=Aide, F=Menu) > " "the French callsign prompt"
expect "$S/french.txt" "BBS :         N0BBS" "the French home BBS label"
expect "$S/french.txt" "73 Pierre, merci d'avoir utilise le callbook de Testville." "M says farewell in French"
if grep -qF "welcome to the callbook" "$S/french.txt"; then
  echo "FAIL: the French user got the English greeting"; failures=$((failures + 1))
fi

echo "failures: $failures"
[ "$failures" -eq 0 ]
