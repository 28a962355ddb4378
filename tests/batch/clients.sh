#!/usr/bin/env bash
# Other spreadsheet programs read what the batch writes: gnumeric's ssconvert
# and openpyxl open every workbook (the results and the template) without a
# word of warning, each figure a number equal to the digits we printed, each
# input that reads as a number a number, every other cell the text it is;
# and the two agree on every cell of every sheet.
# Skipped (77) only when neither ssconvert nor openpyxl is installed; one of
# them alone is checked alone.
set -euo pipefail
davka=$1
here=$(cd "$(dirname "$0")" && pwd)

have_gnumeric=0
command -v ssconvert >/dev/null && have_gnumeric=1
# The system's Python carries the system's openpyxl, whatever python3 comes
# first on the path.
python=
for p in python3 /usr/bin/python3; do
  if command -v "$p" >/dev/null && "$p" -c 'import openpyxl' 2>/dev/null; then python=$p; break; fi
done
if [ "$have_gnumeric" -eq 0 ] && [ -z "$python" ]; then
  echo "neither ssconvert (gnumeric) nor openpyxl installed: skipped"; exit 77
fi
checker=${python:-python3}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME="$work"

cp "$here/fixtures/obce.csv" obce.csv
set +e
"$davka" obce.csv -o ours.xlsx -o ours.csv
rc=$?
set -e
[ "$rc" -eq 1 ] || { echo "expected exit code 1 (one bad row), got $rc"; exit 1; }
cp "$here/fixtures/srovnani.csv" srovnani.csv
set +e
"$davka" srovnani.csv -o srovnani.xlsx >/dev/null
rc=$?
set -e
[ "$rc" -eq 1 ] || { echo "expected exit code 1 (Rudolec's row), got $rc"; exit 1; }
# A region long enough that the Rozdíly sheet is written in several pieces:
# 3 000 municipalities, "varianta A" with 1,5 ha of gardens more in each.
{
  echo "kod_obce;obec;scenar;obyvatel;obyvatel_c;obyvatel_p;zahrady_ha;zahrady_t_ha"
  for ((i = 0; i < 3000; i++)); do echo "$((500000 + i));Obec $i;;100;50;50;1;10"; done
  for ((i = 0; i < 3000; i++)); do echo "$((500000 + i));Obec $i;varianta A;100;50;50;2,5;10"; done
} >dlouha.csv
"$davka" dlouha.csv -o dlouha.xlsx >/dev/null
"$davka" --vzor vzor.xlsx >/dev/null
"$davka" --vzor vzor.csv >/dev/null

if [ "$have_gnumeric" -eq 1 ]; then
  for book in ours vzor srovnani dlouha; do
    ssconvert "$book.xlsx" "$book.gnumeric" >"$book.ssconvert.log" 2>&1 \
      || { cat "$book.ssconvert.log"; exit 1; }
    if [ -s "$book.ssconvert.log" ]; then
      echo "ssconvert warned on $book.xlsx:"; cat "$book.ssconvert.log"; exit 1
    fi
  done
fi

"$checker" - "$have_gnumeric" "${python:+1}" <<'PY'
import csv, gzip, re, sys, warnings, zipfile
import xml.etree.ElementTree as ET

use_gnumeric = sys.argv[1] == "1"
use_openpyxl = sys.argv[2] == "1"

figures = {"brko_vysledek_t", "brko_kg_obyv_rok", "brko_bio_t", "brko_vyteznost_t", "brko_objem_m3", "bro_t",
           "kontejnery_pocet", "nadoby_pocet", "naklady_nadoby_kc", "naklady_doprava_kc"}
# The text of an input cell that is a number: no "+", no grouping, no
# leading zero, the decimal comma, at most 15 significant digits.
number_form = re.compile(r"-?(0|[1-9][0-9]*)(,[0-9]+)?([eE][+-]?[0-9]{1,3})?")

def reads_as_number(text):
    if not number_form.fullmatch(text):
        return False
    mantissa = re.split("[eE]", text)[0].lstrip("-").replace(",", "").lstrip("0")
    return len(mantissa) <= 15

def unguarded(text):
    # Our CSV puts an apostrophe before a text a spreadsheet would evaluate.
    if len(text) > 1 and text[0] == "'" and text[1] in "=+-@\t\r":
        return text[1:]
    return text

def csv_table(path):
    with open(path, encoding="utf-8-sig", newline="") as f:
        return list(csv.reader(f, delimiter=";"))

def gnumeric_book(path):
    ns = {"gnm": "http://www.gnumeric.org/v10.dtd"}
    root = ET.parse(gzip.open(path)).getroot()
    book = {}
    for sheet in root.iterfind("gnm:Sheets/gnm:Sheet", ns):
        cells = {}
        for c in sheet.iterfind("gnm:Cells/gnm:Cell", ns):
            kind = c.get("ValueType")
            value = c.text or ""
            if kind in ("30", "40"):
                cells[(int(c.get("Row")), int(c.get("Col")))] = ("n", float(value))
            elif kind == "60":
                cells[(int(c.get("Row")), int(c.get("Col")))] = ("s", value)
            else:
                raise SystemExit(f"{path}: cell {c.attrib} of type {kind}")
        book[sheet.find("gnm:Name", ns).text] = cells
    return book

def openpyxl_book(path):
    import openpyxl
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        wb = openpyxl.load_workbook(path)
    book = {}
    for ws in wb.worksheets:
        cells = {}
        for row in ws.iter_rows():
            for c in row:
                if c.value is None:
                    continue
                if c.data_type == "n":
                    cells[(c.row - 1, c.column - 1)] = ("n", float(c.value))
                elif c.data_type == "s":
                    cells[(c.row - 1, c.column - 1)] = ("s", c.value)
                else:
                    raise SystemExit(f"{path}: cell {c.coordinate} of type {c.data_type}")
        book[ws.title] = cells
        assert ws.freeze_panes == "A2", (path, ws.title, ws.freeze_panes)
    return book

def check_against_csv(client, sheet, cells, table, echo_columns):
    header = table[0]
    numbers = 0
    for r, row in enumerate(table):
        for col, text in enumerate(row):
            got = cells.get((r, col))
            name = header[col]
            if r > 0 and text != "" and (name in figures or (name in echo_columns and reads_as_number(text))):
                want = ("n", float(text.replace(",", ".")))
                numbers += 1
            elif text == "":
                want = None
            else:
                want = ("s", unguarded(text))
            assert got == want, (client, sheet, r + 1, name, text, got)
    extra = [k for k in cells if k[0] >= len(table) or k[1] >= len(table[k[0]])]
    assert not extra, (client, sheet, extra)
    return numbers

books = {}
for name in ("ours", "vzor", "srovnani", "dlouha"):
    # Every entry's checksum, as an unzip tool tests it.
    with zipfile.ZipFile(f"{name}.xlsx") as z:
        assert z.testzip() is None, (name, z.testzip())
    if use_gnumeric:
        books.setdefault(name, {})["gnumeric"] = gnumeric_book(f"{name}.gnumeric")
    if use_openpyxl:
        books.setdefault(name, {})["openpyxl"] = openpyxl_book(f"{name}.xlsx")

ours = csv_table("ours.csv")
inputs = set(ours[0][:ours[0].index("brko_vysledek_t")])
template = csv_table("vzor.csv")
for client, book in books["ours"].items():
    assert list(book) == ["Výsledky", "Souhrn", "Rozdíly", "Kontroly", "Metodika"], (client, list(book))
    n = check_against_csv(client, "Výsledky", book["Výsledky"], ours, inputs)
    assert n >= 100, (client, n)
    print(client, "results: numbers checked:", n)
for client, book in books["vzor"].items():
    assert list(book) == ["Obce", "Povolená slova"], (client, list(book))
    n = check_against_csv(client, "Obce", book["Obce"], template, set(template[0]))
    assert n >= 30, (client, n)
    print(client, "template: numbers checked:", n)
# The comparison as each client reads it: the paired differences worked by
# hand (varianta A against výchozí over Netín, Sázava and Radostín).
for client, book in books["srovnani"].items():
    assert list(book) == ["Výsledky", "Souhrn", "Rozdíly", "Kontroly", "Metodika"], (client, list(book))
    sheet = book["Souhrn"]
    rows = {}
    for (r, c), v in sheet.items():
        rows.setdefault(r, {})[c] = v[1]
    header = [rows[0][c] for c in sorted(rows[0])]
    assert header == ["scenar", "ukazatel", "hodnota", "radku", "paru", "scenar_v_parech",
                      "srovnavaci_v_parech", "rozdil", "poznamka"], (client, header)
    def line(scenario, what):
        found = [r for r in rows.values() if r.get(0) == scenario and r.get(1) == what]
        assert len(found) == 1, (client, scenario, what, found)
        return found[0]
    a = line("varianta A", "Odpad celkem [t]")
    assert (a[2], a[3], a[4], a[5], a[6], a[7]) == (2491.687, 3, 3, 2491.687, 2652.827, -161.14), (client, a)
    assert line("varianta A", "Odpad na obyvatele [kg/obyv./rok]")[7] == -0.953148947407168, client
    assert line("varianta A", "BRKO [t]")[7] == -11.789, client
    assert line("varianta A", "Párů se srovnávacím scénářem")[8] == "Párů s „výchozí“: 3", client
    notes = [r[8] for r in rows.values() if r.get(0) == "varianta B" and r.get(1) == "Poznámka"]
    assert notes == ["3 obce jen ve výchozím: Sázava, Rudolec, Radostín"], (client, notes)
    # BRO of B is Osová's, of the default Netín's: no pair holds it.
    assert 7 not in line("varianta B", "BRO [t]"), client
    diffs = {(r[1][1], r[2][1]): r[3][1] for r in
             [{c: book["Rozdíly"][(rr, c)] for c in range(4) if (rr, c) in book["Rozdíly"]}
              for rr in sorted({k[0] for k in book["Rozdíly"]}) if rr > 0]}
    assert diffs == {("Netín", "varianta A"): 3.46, ("Sázava", "varianta A"): 0.0,
                     ("Radostín", "varianta A"): -164.6, ("Osová", "varianta B"): 0.0,
                     ("Netín", "varianta B"): 0.0}, (client, diffs)
    print(client, "comparison: the paired differences read back")
# Every pair of the long region in its row, in the table's order: BRO up by
# 1,5 ha × 10 t/ha = 15 t, the rest the same.
for client, book in books["dlouha"].items():
    sheet = book["Rozdíly"]
    assert sheet[(0, 8)] == ("s", "BRO [t]"), (client, sheet[(0, 8)])
    assert max(r for r, c in sheet) == 3000, client
    for i in range(3000):
        row = {c: v for (r, c), v in sheet.items() if r == i + 1} if i in (0, 1023, 1024, 2999) else None
        assert sheet[(i + 1, 0)] == ("s", str(500000 + i)), (client, i, sheet.get((i + 1, 0)))
        assert sheet[(i + 1, 1)] == ("s", f"Obec {i}"), (client, i)
        assert sheet[(i + 1, 8)] == ("n", 15.0), (client, i, sheet.get((i + 1, 8)))
        if row is not None:
            assert row == {0: ("s", str(500000 + i)), 1: ("s", f"Obec {i}"), 2: ("s", "varianta A"),
                           3: ("n", 0.0), 4: ("n", 0.0), 5: ("n", 0.0), 6: ("n", 0.0), 7: ("n", 0.0),
                           8: ("n", 15.0)}, (client, i, row)
    print(client, "long comparison: 3 000 pairs read back")
# The two clients see every sheet alike, the sheets no CSV holds too.
for name, by_client in books.items():
    if len(by_client) == 2:
        assert by_client["gnumeric"] == by_client["openpyxl"], name
        print(name, ": gnumeric and openpyxl agree on every cell")
PY
echo "other clients read our workbooks"
