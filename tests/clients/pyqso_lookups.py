"""pyqso's own callbook lookups (Debian's pyqso, callsign_lookup.py) against
brevix-lookupd: its QRZ and HamQTH classes build every request and parse every answer
themselves; only the host they contact is the daemon, and the error dialog they would
open is recorded instead of shown. Each case must raise nothing and fill in the
station's fields. Usage: pyqso_lookups.py HOST:PORT PASSWORD LIMITED_HOST:PORT, the
second daemon holding loopback to one answer a second."""
import http.client
import sys
import time
import types

import gi

gi.require_version("Gtk", "3.0")
from pyqso import callsign_lookup  # noqa: E402

daemon, password, limited = sys.argv[1:4]
target = [daemon]


def to_daemon(_service_host):
    host, port = target[0].rsplit(":", 1)
    return http.client.HTTPConnection(host, int(port), timeout=10)


# The module reaches both services through its http_client name: QRZ over HTTP, HamQTH
# over HTTPS. Both are pointed at the daemon, which speaks plain HTTP.
callsign_lookup.http_client = types.SimpleNamespace(HTTPConnection=to_daemon, HTTPSConnection=to_daemon)
shown = []
callsign_lookup.error = lambda parent, message: shown.append(message)

QRZ, HAMQTH = callsign_lookup.CallsignLookupQRZ, callsign_lookup.CallsignLookupHamQTH
# The fields' values by country: the name, the DXCC entity's ADIF number, and the
# zones of Massachusetts and Connecticut or of Ontario.
US = ("United States", "291", "5", "8")
CA = ("Canada", "1", "4", "4")


def fill(name, address, state, country, hamqth=False):
    # pyqso's HamQTH class reads no DXCC element; its QRZ class takes ccode for it.
    return (name, address, state) + ((country[0], "") + country[2:] if hamqth else country)


# (call, strip prefix and suffix as pyqso does by default, what QRZ fills, what HamQTH
# fills): NAME, ADDRESS, STATE, COUNTRY, DXCC, CQZ, ITUZ. pyqso's QRZ NAME is fname, a
# blank and name, so a club (no fname, as QRZ sends it) keeps pyqso's leading blank;
# its HamQTH NAME is the nick.
CASES = [
    ("K1ABC", True, fill("JOHN Q SMITH", "1 MAIN ST, SPRINGFIELD", "MA", US),
     fill("JOHN", "1 MAIN ST", "MA", US, True)),
    ("W1AW", True, fill(" NEWINGTON ARC", "225 MAIN ST, NEWINGTON", "CT", US),
     fill("NEWINGTON ARC", "225 MAIN ST", "CT", US, True)),
    ("AB1CD", True, fill("MARY A JONES", "PO BOX 12, BOSTON", "MA", US), fill("MARY", "PO BOX 12", "MA", US, True)),
    ("VE3ABC", True, fill("JANE DOE", "1 MAIN ST, OTTAWA", "ON", CA), fill("JANE", "1 MAIN ST", "ON", CA, True)),
    ("VE3RAC", True, fill(" OTTAWA AMATEUR RADIO", "2 CLUB RD, NEPEAN", "ON", CA),
     fill("OTTAWA AMATEUR RADIO", "2 CLUB RD", "ON", CA, True)),
    ("W1AW/P", False, fill(" NEWINGTON ARC", "225 MAIN ST, NEWINGTON", "CT", US),
     fill("NEWINGTON ARC", "225 MAIN ST", "CT", US, True)),
    ("ZZ9ZZZ", True, ("",) * 7, ("",) * 7),
]
NOT_FOUND = {QRZ: "Not found: ZZ9ZZZ", HAMQTH: "Callsign not found"}
STALE = {QRZ: "Session Timeout", HAMQTH: "Session does not exist or expired"}
WRONG_PASSWORD = {QRZ: "qrz.com session error: Username/password incorrect",
                  HAMQTH: "hamqth.com session error: Wrong user name or password"}
TOO_MANY = "Too many lookups: try again in 1 second"
failures = []


def check(what, got, want):
    if got != want:
        failures.append("%s: %r, not %r" % (what, got, want))


def filled(fields):
    return tuple(fields[k] for k in ("NAME", "ADDRESS", "STATE", "COUNTRY", "DXCC", "CQZ", "ITUZ"))


for cls in (QRZ, HAMQTH):
    name = cls.__name__
    shown.clear()
    lookup = cls(parent=None)
    check(name + " login", (lookup.connect("K1TST", password), shown), (True, []))
    for call, strip, qrz, hamqth in CASES:
        shown.clear()
        check("%s %s" % (name, call), filled(lookup.lookup(call, strip)), qrz if cls is QRZ else hamqth)
        check("%s %s dialog" % (name, call), shown, [NOT_FOUND[cls]] if call == "ZZ9ZZZ" else [])

    # A logger filling in a whole log: every lookup answered on the one connection.
    shown.clear()
    answered = sum(lookup.lookup(call, strip)["STATE"] != "" for call, strip, _, _ in CASES[:4] * 1250)
    check(name + " bulk fill of 5,000", (answered, shown), (5000, []))

    shown.clear()
    stale = cls(parent=None)
    stale.connection = to_daemon(None)
    stale.session_key = stale.session_id = "0123456789abcdef0123456789abcdef"
    check(name + " stale session", (filled(stale.lookup("K1ABC")), shown), (("",) * 7, [STALE[cls]]))

    shown.clear()
    check(name + " wrong password", (cls(parent=None).connect("K1TST", password + "x"), shown),
          (False, [WRONG_PASSWORD[cls]]))

    # Past the rate pyqso reads the refusal as a session error and tries again later.
    target[0] = limited
    time.sleep(1.1)
    shown.clear()
    lookup = cls(parent=None)
    check(name + " login at the rate", lookup.connect("K1TST", password), True)
    check(name + " past the rate", (filled(lookup.lookup("K1ABC")), shown), (("",) * 7, [TOO_MANY]))
    time.sleep(1.1)
    check(name + " after Retry-After", filled(lookup.lookup("K1ABC")), CASES[0][2 if cls is QRZ else 3])
    target[0] = daemon

for failure in failures:
    print("FAIL: pyqso " + failure, file=sys.stderr)
sys.exit(1 if failures else 0)
