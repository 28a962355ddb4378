#!/usr/bin/env bash
# The command line's report: an output ending in .pdf is the window's report,
# with every row's figures as the results CSV prints them; an unwritable one
# fails with exit code 2 and the reason.
# Usage: window_cli.sh path/to/kelvora-davka path/to/kraj.csv
set -euo pipefail
davka="$1"
fixture="$2"
command -v pdftotext >/dev/null || { echo "pdftotext is missing (bash scripts/deps.sh)"; exit 1; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

status=0
"$davka" "$fixture" -o "$tmp/zprava.pdf" -o "$tmp/vysledky.csv" >"$tmp/out" 2>"$tmp/err" || status=$?
[ "$status" = 1 ] || { echo "exit code $status, expected 1 (rows with errors)"; cat "$tmp/err"; exit 1; }
pdftotext -layout "$tmp/zprava.pdf" "$tmp/zprava.txt"
grep -q "Počet obcí: 240" "$tmp/zprava.txt" || { echo "no title page"; exit 1; }
# Every row's BRO tonnes and costs of transport (columns of the CSV by name)
# stand on the report's line of that row, tonnes to two places and counts
# and crowns whole, in groups of three.
python3 - "$tmp/vysledky.csv" "$tmp/zprava.txt" <<'PY'
import csv, sys, re
from decimal import Decimal, ROUND_HALF_UP
places = {"brko_vysledek_t": 2, "bro_t": 2, "kontejnery_pocet": 0, "nadoby_pocet": 0, "naklady_doprava_kc": 0}
def shown(text, col):
    q = Decimal(1).scaleb(-places[col])
    v = Decimal(text.replace(",", ".")).quantize(q, rounding=ROUND_HALF_UP)
    whole, _, frac = f"{abs(v):f}".partition(".")
    groups = []
    while len(whole) > 3:
        groups.insert(0, whole[-3:]); whole = whole[:-3]
    groups.insert(0, whole)
    return ("\u2212" if v < 0 else "") + " ".join(groups) + ("," + frac if frac else "")
rows = list(csv.reader(open(sys.argv[1], encoding="utf-8-sig"), delimiter=";"))
head = rows[0]
text = open(sys.argv[2], encoding="utf-8").read().split("\n")
lines = {}
for l in text:
    w = l.split()
    if len(w) > 2 and w[0].isdigit():
        lines.setdefault((w[0], w[1]), []).append(" " + " ".join(w) + " ")
bad = 0
for n, r in enumerate(rows[1:], 2):
    got = " ".join(lines.get((str(n), r[head.index("kod_obce")]), []))
    for col in ("brko_vysledek_t", "bro_t", "kontejnery_pocet", "nadoby_pocet", "naklady_doprava_kc"):
        v = r[head.index(col)]
        if v and f" {shown(v, col)} " not in got:
            print(f"row {n}: {col} {v} missing from the report"); bad += 1
sys.exit(1 if bad else 0)
PY
# A comparison's report: the study's own title, office, author and date, a
# chosen baseline named, the differences grouped and signed as worked by hand
# for the small region, and no municipalities' pages when asked for none.
region="$(dirname "$0")/fixtures/srovnani.csv"
status=0
"$davka" "$region" -o "$tmp/srovnani.pdf" --nazev "Studie BRO okresu" --zpracovatel "Krajský úřad" \
  --autor "Jana Nováková" --datum "2. 1. 2027" --vychozi "varianta a" --bez-obci >"$tmp/out" 2>"$tmp/err" || status=$?
[ "$status" = 1 ] || { echo "exit code $status for the comparison, expected 1"; cat "$tmp/err"; exit 1; }
pdftotext -layout "$tmp/srovnani.pdf" "$tmp/srovnani.txt"
python3 - "$tmp/srovnani.txt" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
lines = [" ".join(l.split()) for l in text.split("\n")]
def has(line):
    assert line in lines, (line, [l for l in lines if l][:60])
has("Studie BRO okresu")
has("Zpracovatel: Krajský úřad")
has("Autor: Jana Nováková")
has("Datum studie: 2. 1. 2027")
has("Srovnávací scénář: „varianta A“")
# výchozí against varianta A over three pairs: 2652,827 - 2491,687 t; the
# region's rate 2796,797 t × 1000 / 19 346; B against A over Netín alone.
has("Odpad celkem [t] 2 796,80 2 491,69 287,68")
has("rozdíl proti „varianta A“ v párech +161,14 −3,46")
has("Odpad na obyvatele [kg/obyv./rok] 144,57 143,65 143,84")
has("Náklady na dopravu [Kč] 2 500 2 000")
has("Rozdíly po obcích proti „varianta A“")
assert any(l.startswith("500004 Radostín výchozí +164,60 0,00 +10,37") for l in lines), "Radostín's differences"
assert not any(l.startswith("Řádek Kód Obec") for l in lines), "municipalities' pages despite --bez-obci"
assert "2 obce jen ve výchozím: Rudolec, Osová" in text
PY

status=0
"$davka" "$fixture" -o /proc/zprava.pdf >"$tmp/out" 2>"$tmp/err" || status=$?
[ "$status" = 2 ] || { echo "exit code $status for an unwritable report, expected 2"; exit 1; }
grep -q "kelvora-davka: Soubor „/proc/zprava.pdf“ nelze zapsat: " "$tmp/err" || { echo "no reason given:"; cat "$tmp/err"; exit 1; }
echo "window_cli: passed"
