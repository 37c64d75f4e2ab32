#!/usr/bin/env python3
"""make_uls.py DIR [MM/DD/YYYY] : writes EN.dat, AM.dat and HD.dat of a few fictitious
stations in the FCC ULS layouts (pipe-separated, CR LF), for the end-to-end tests'
callbooks. The date, when given, is every licence's last action, which dates the file
as the FCC's weekly would be dated."""
import os, sys

STATIONS = [  # usi, call, first, mi, last, street, city, state, zip, class, grant, expiry
    (1001, "K6TEN", "JOHN", "Q", "JACKSON", "10 MAIN ST", "SAN FRANCISCO", "CA", "94105", "E", "01/15/2015", "01/15/2035"),
    (1002, "W6XYZ", "MARY", "", "JACKSON", "22 OAK AVE", "OAKLAND", "CA", "94607", "G", "03/02/2018", "03/02/2028"),
    (1003, "N6ABC", "PAUL", "R", "SMITH", "5 PINE RD", "SAN FRANCISCO", "CA", "94105", "T", "07/09/2020", "07/09/2030"),
]

def row(fields):
    return "|".join(fields) + "\r\n"

def main():
    out = sys.argv[1]
    last_action = sys.argv[2] if len(sys.argv) > 2 else ""
    os.makedirs(out, exist_ok=True)
    en, am, hd = [], [], []
    for usi, call, first, mi, last, street, city, state, zipc, cls, grant, expiry in STATIONS:
        f = [""] * 30
        f[0:11] = ["EN", str(usi), "", "", call, "L", "", "%s %s %s" % (first, mi, last), first, mi, last]
        f[15:19] = [street, city, state, zipc]
        f[23] = "I"
        en.append(row(f))
        a = [""] * 18
        a[0:6] = ["AM", str(usi), "", "", call, cls]
        am.append(row(a))
        h = [""] * 59
        h[0:9] = ["HD", str(usi), "", "", call, "A", "HA", grant, expiry]
        h[43] = last_action
        hd.append(row(h))
    for name, rows in (("EN.dat", en), ("AM.dat", am), ("HD.dat", hd)):
        with open(os.path.join(out, name), "w", newline="") as f:
            f.writelines(rows)

main()
