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
# stand on the report's line of that row.
python3 - "$tmp/vysledky.csv" "$tmp/zprava.txt" <<'PY'
import csv, sys, re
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
        if v and f" {v} " not in got:
            print(f"row {n}: {col} {v} missing from the report"); bad += 1
sys.exit(1 if bad else 0)
PY
status=0
"$davka" "$fixture" -o /proc/zprava.pdf >"$tmp/out" 2>"$tmp/err" || status=$?
[ "$status" = 2 ] || { echo "exit code $status for an unwritable report, expected 2"; exit 1; }
grep -q "kelvora-davka: Soubor „/proc/zprava.pdf“ nelze zapsat: " "$tmp/err" || { echo "no reason given:"; cat "$tmp/err"; exit 1; }
echo "window_cli: passed"
