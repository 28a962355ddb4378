#!/usr/bin/env bash
# A real spreadsheet program checks the batch's files: LibreOffice opens our
# XLSX and our CSV and converts them to CSV, and every figure matches ours;
# a table LibreOffice saved as XLSX gives the same results as its CSV.
# Skipped (77) only when LibreOffice is not installed.
set -euo pipefail
davka=$1
here=$(cd "$(dirname "$0")" && pwd)
command -v soffice >/dev/null || { echo "soffice not installed: skipped"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME="$work"
# A Czech LibreOffice, as the planners' is: decimal commas in its CSV.
lo() { LC_ALL=cs_CZ.UTF-8 soffice --headless -env:UserInstallation="file://$work/profile" "$@" >lo.log 2>&1 || { cat lo.log; exit 1; }; }
# ";" separated, quoted texts, UTF-8, from the first line; reading in Czech
# (decimal comma) where it reads.
csv_out='csv:Text - txt - csv (StarCalc):59,34,76,1'
csv_in='CSV:59,34,76,1,,1029'

cp "$here/fixtures/obce.csv" obce.csv
set +e
"$davka" obce.csv -o ours.xlsx -o ours.csv
rc=$?
set -e
[ "$rc" -eq 1 ] || { echo "expected exit code 1 (one bad row), got $rc"; exit 1; }

mkdir -p from_xlsx from_csv
lo --convert-to "$csv_out" --outdir from_xlsx ours.xlsx
lo --infilter="$csv_in" --convert-to "$csv_out" --outdir from_csv ours.csv

# Every figure column of every row: LibreOffice's value equals the digits
# we printed.
python3 - ours.csv from_xlsx/ours.csv from_csv/ours.csv <<'PY'
import csv, sys
from decimal import Decimal

def table(path):
    with open(path, encoding="utf-8-sig", newline="") as f:
        return list(csv.reader(f, delimiter=";"))

def number(text):
    return Decimal(text.replace(",", "."))

ours = table(sys.argv[1])
figures = ["brko_vysledek_t", "brko_kg_obyv_rok", "brko_bio_t", "brko_vyteznost_t", "brko_objem_m3", "bro_t",
           "kontejnery_pocet", "nadoby_pocet", "naklady_nadoby_kc", "naklady_doprava_kc"]
header = ours[0]
checked = 0
for path in sys.argv[2:]:
    theirs = table(path)
    assert theirs[0] == header, (path, theirs[0])
    assert len(theirs) == len(ours), (path, len(theirs), len(ours))
    for r, (a, b) in enumerate(zip(ours[1:], theirs[1:]), start=2):
        for name in figures:
            i = header.index(name)
            if a[i] == "" and b[i] == "":
                continue
            # A double holds each printed figure; the spreadsheet's value
            # must be that double.
            assert float(number(a[i])) == float(number(b[i])), (path, r, name, a[i], b[i])
            checked += 1
        for name in ("vypis", "stav", "obec"):
            i = header.index(name)
            assert a[i] == b[i], (path, r, name, a[i], b[i])
print("figures checked:", checked)
assert checked >= 60
PY

# LibreOffice saves the table as XLSX and as CSV; ours from both agree.
mkdir -p lo_xlsx lo_csv
lo --infilter="$csv_in" --convert-to xlsx --outdir lo_xlsx obce.csv
lo --convert-to "$csv_out" --outdir lo_csv lo_xlsx/obce.xlsx
set +e
"$davka" lo_xlsx/obce.xlsx -o from_lo_xlsx.csv
rc1=$?
"$davka" lo_csv/obce.csv -o from_lo_csv.csv
rc2=$?
"$davka" obce.csv -o from_ours.csv
set -e
[ "$rc1" -eq 1 ] && [ "$rc2" -eq 1 ] || { echo "exit codes $rc1 $rc2"; exit 1; }
cmp from_lo_xlsx.csv from_lo_csv.csv
# LibreOffice keeps every text and number of the table as we read it.
cmp from_lo_xlsx.csv from_ours.csv
echo "LibreOffice round trips passed"
