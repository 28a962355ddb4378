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

# The comparison as LibreOffice reads it: the Souhrn sheet (the second) and
# the Rozdíly sheet (the third) to CSV, holding the paired differences
# worked by hand for the region (varianta A against výchozí over Netín,
# Sázava and Radostín; Osová of varianta B matched by its name).
cp "$here/fixtures/srovnani.csv" srovnani.csv
set +e
"$davka" srovnani.csv -o srovnani.xlsx >/dev/null
rc=$?
set -e
[ "$rc" -eq 1 ] || { echo "expected exit code 1 (Rudolec's row), got $rc"; exit 1; }
mkdir -p souhrn rozdily
lo --convert-to "$csv_out,,0,false,true,false,false,false,2" --outdir souhrn srovnani.xlsx
lo --convert-to "$csv_out,,0,false,true,false,false,false,3" --outdir rozdily srovnani.xlsx
python3 - souhrn/srovnani-Souhrn.csv rozdily/srovnani-Rozdíly.csv <<'PY'
import csv, sys
from decimal import Decimal

def table(path):
    with open(path, encoding="utf-8-sig", newline="") as f:
        return list(csv.reader(f, delimiter=";"))

souhrn = table(sys.argv[1])
assert souhrn[0] == ["scenar", "ukazatel", "hodnota", "radku", "paru", "scenar_v_parech", "srovnavaci_v_parech",
                     "rozdil", "poznamka"], souhrn[0]
def line(scenario, what):
    found = [r for r in souhrn if r[0] == scenario and r[1] == what]
    assert len(found) == 1, (scenario, what, found)
    return found[0]
def num(text):
    return Decimal(text.replace(",", "."))
a = line("varianta A", "Odpad celkem [t]")
assert [num(x) for x in a[2:8]] == [Decimal("2491.687"), 3, 3, Decimal("2491.687"), Decimal("2652.827"),
                                   Decimal("-161.14")], a
assert num(line("varianta A", "Odpad na obyvatele [kg/obyv./rok]")[7]) == Decimal("-0.953148947407168")
assert line("varianta A", "Řádků v součtu")[8] == "Řádků v součtu: 3 z 4"
assert line("varianta B", "BRO [t]")[7] == ""
rozdily = table(sys.argv[2])
assert rozdily[0][:4] == ["kod_obce", "obec", "scenar", "Odpad celkem [t]"], rozdily[0]
got = [(r[1], r[2], num(r[3])) for r in rozdily[1:]]
assert got == [("Netín", "varianta A", Decimal("3.46")), ("Sázava", "varianta A", 0),
               ("Radostín", "varianta A", Decimal("-164.6")), ("Osová", "varianta B", 0),
               ("Netín", "varianta B", 0)], got
print("LibreOffice reads the paired differences")
PY

# Workbooks as LibreOffice and openpyxl write them, and the same indented,
# read as a planner expects: a formula by its value where LibreOffice cached
# it, refused by its cell where openpyxl (which computes nothing) left none;
# a date refused by its cell; the text "050001" kept with its zero; 58.8 t
# in containers the window's 2.
python=
for p in python3 /usr/bin/python3; do
  if command -v "$p" >/dev/null && "$p" -c 'import openpyxl' 2>/dev/null; then python=$p; break; fi
done
[ -n "$python" ] || { echo "openpyxl not installed (python3-openpyxl)"; exit 1; }
mkdir -p clients
"$python" - clients/openpyxl.xlsx <<'PY'
import datetime, sys
import openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Obce"
ws.append(["kod_obce", "obec", "zahrady_ha", "zahrady_t_ha", "kontejner_t"])
ws.append(["050001", "Ves A", "=2*1.5", 8, None])
ws.append(["050002", "Ves B", datetime.date(2026, 5, 14), 8, None])
ws.append(["050003", "Ves C", None, None, 58.8])
wb.save(sys.argv[1])
PY
# LibreOffice computes the formula on loading and caches its value.
lo --convert-to xlsx:"Calc MS Excel 2007 XML" --outdir clients/lo clients/openpyxl.xlsx
cp clients/lo/openpyxl.xlsx clients/libreoffice.xlsx
# Every part indented, as a pretty printer leaves it.
for book in openpyxl libreoffice; do
  "$python" - "clients/$book.xlsx" "clients/$book-indented.xlsx" <<'PY'
import sys, zipfile
import xml.etree.ElementTree as ET
main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
ET.register_namespace("", main)
ET.register_namespace("r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships")
indented = 0
with zipfile.ZipFile(sys.argv[1]) as src, zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as dst:
    for item in src.infolist():
        data = src.read(item.filename)
        if item.filename.startswith("xl/") and item.filename.endswith(".xml"):
            root = ET.fromstring(data)
            ET.indent(root)
            data = ET.tostring(root, encoding="UTF-8", xml_declaration=True)
            indented += 1
        dst.writestr(item, data)
assert indented >= 3, indented
PY
done

for book in openpyxl libreoffice openpyxl-indented libreoffice-indented; do
  set +e
  "$davka" "clients/$book.xlsx" -o "clients/$book.csv" >/dev/null 2>"clients/$book.err"
  rc=$?
  set -e
  [ "$rc" -eq 1 ] || { echo "$book: expected exit code 1 (rows with errors), got $rc"; cat "clients/$book.err"; exit 1; }
done
cmp clients/openpyxl.csv clients/openpyxl-indented.csv
cmp clients/libreoffice.csv clients/libreoffice-indented.csv
python3 - clients/openpyxl.csv clients/libreoffice.csv <<'PY'
import csv, sys

def rows(path):
    with open(path, encoding="utf-8-sig", newline="") as f:
        table = list(csv.reader(f, delimiter=";"))
    return [dict(zip(table[0], r)) for r in table[1:]]

no_value = ("zahrady_ha: buňka C2 obsahuje vzorec bez spočtené hodnoty; otevřete a uložte soubor v tabulkovém "
            "programu.")
date = "zahrady_ha: buňka C3 obsahuje datum (nebo čas), ne číslo"
for path, formula_computed in ((sys.argv[1], False), (sys.argv[2], True)):
    a, b, c = rows(path)
    assert [r["kod_obce"] for r in (a, b, c)] == ["050001", "050002", "050003"], path
    if formula_computed:
        assert (a["zahrady_ha"], a["bro_t"], a["stav"]) == ("3", "24", "v pořádku"), (path, a)
    else:
        assert (a["zahrady_ha"], a["bro_t"], a["stav"], a["kontroly"]) == ("", "", "chyba", no_value), (path, a)
    assert b["stav"] == "chyba" and b["kontroly"].startswith(date) and b["bro_t"] == "", (path, b)
    assert (c["kontejner_t"], c["kontejnery_pocet"], c["stav"]) == ("58,8", "2", "v pořádku"), (path, c)
print("LibreOffice's and openpyxl's workbooks read as typed")
PY
