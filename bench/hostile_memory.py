#!/usr/bin/env python3
"""Peak memory of the command line on hostile and on full-size workbooks,
beside each file's size unpacked: the README's bound (memory within a
small multiple of what the workbook unpacks to, or a refusal with a
message) measured, one row a file.

    hostile_memory.py KELVORA-DAVKA WORK [--full]

--full adds the 1 048 575-row sheet (about 1 GB unpacked, a few minutes).
Prints a Markdown table. Peak memory is the child's maximum resident set
(getrusage), so the rows are measured in one run, each beside its size.
"""
import os
import subprocess
import sys
import zipfile

davka, work = sys.argv[1], sys.argv[2]
full = "--full" in sys.argv[3:]
os.makedirs(work, exist_ok=True)

HEADER = ["kod_obce", "obec", "scenar", "obyvatel", "obyvatel_c", "obyvatel_p", "zahrady_ha", "zahrady_t_ha"]

PARTS = {
    "[Content_Types].xml": (
        '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
        'content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships'
        '+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override '
        'PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.'
        'spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/'
        'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>'),
    "_rels/.rels": (
        '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/'
        '2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
        'relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>'),
    "xl/workbook.xml": (
        '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/'
        '2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet '
        'name="Obce" sheetId="1" r:id="rId1"/></sheets></workbook>'),
    "xl/_rels/workbook.xml.rels": (
        '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/'
        '2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
        'relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.'
        'openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
        '</Relationships>'),
}


def column(i):
    name = ""
    i += 1
    while i:
        i, r = divmod(i - 1, 26)
        name = chr(65 + r) + name
    return name


def inline(ref, text):
    return f'<c r="{ref}" t="inlineStr"><is><t>{text}</t></is></c>'


def sheet_rows(rows, between=""):
    yield ('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/'
           'spreadsheetml/2006/main"><sheetData>')
    yield '<row r="1">' + "".join(inline(f"{column(i)}1", h) for i, h in enumerate(HEADER)) + "</row>"
    for n in range(rows):
        r = n + 2
        cells = [inline(f"A{r}", str(500000 + n)), inline(f"B{r}", f"Obec {n}"), f'<c r="C{r}"/>',
                 f'<c r="D{r}"><v>1000</v></c>', f'<c r="E{r}"><v>600</v></c>', f'<c r="F{r}"><v>400</v></c>',
                 f'<c r="G{r}"><v>1.5</v></c>', f'<c r="H{r}"><v>8</v></c>']
        yield between + f'<row r="{r}">' + "".join(cells) + "</row>"
    yield "</sheetData></worksheet>"


def workbook(path, sheet, shared):
    """Writes the workbook, the sheet streamed piece by piece; returns the
    size it unpacks to."""
    size = 0
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name, text in PARTS.items():
            z.writestr(name, text)
            size += len(text)
        with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as f:
            for piece in sheet:
                data = piece.encode()
                f.write(data)
                size += len(data)
        with z.open("xl/sharedStrings.xml", "w", force_zip64=True) as f:
            for piece in shared:
                data = piece.encode()
                f.write(data)
                size += len(data)
    return size


def spaces_string(megabytes):
    yield '<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t xml:space="preserve">'
    block = " " * (1 << 20)
    for _ in range(megabytes):
        yield block
    yield "</t></si></sst>"


def no_strings():
    yield '<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"/>'


def whitespace_between(rows, megabytes):
    per_row = (megabytes << 20) // rows
    return sheet_rows(rows, " " * per_row)


cases = [
    ("sdílený text z 1000 MB mezer", lambda: (sheet_rows(10), spaces_string(1000))),
    ("sdílený text z 250 MB mezer", lambda: (sheet_rows(10), spaces_string(250))),
    ("1000 MB mezer mezi řádky", lambda: (whitespace_between(1000, 1000), no_strings())),
    ("250 MB mezer mezi řádky", lambda: (whitespace_between(1000, 250), no_strings())),
    ("100 000 řádků", lambda: (sheet_rows(100000), no_strings())),
]
if full:
    cases.append(("1 048 575 řádků", lambda: (sheet_rows(1048575), no_strings())))

print("| soubor | velikost | rozbalený | špička paměti | špička / rozbalený | výsledek |")
print("|---|---:|---:|---:|---:|---|")
for name, make in cases:
    path = os.path.join(work, "hostile.xlsx")
    sheet, shared = make()
    unpacked = workbook(path, sheet, shared)
    packed = os.path.getsize(path)
    out = os.path.join(work, "out.csv")
    process = subprocess.Popen([davka, path, "-o", out], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               env=dict(os.environ, LC_ALL="C.UTF-8"))
    stdout, stderr = process.stdout.read(), process.stderr.read()
    # This child's own peak, not the largest of all children so far.
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    peak = usage.ru_maxrss * 1024
    said = (stderr.decode() or stdout.decode()).strip().splitlines()
    outcome = f"kód {process.returncode}: " + (said[-1] if said else "")
    print(f"| {name} | {packed / 2**20:.1f} MiB | {unpacked / 2**20:.0f} MiB | {peak / 2**20:.0f} MiB | "
          f"{peak / unpacked:.3f} | {outcome[:120]} |", flush=True)
    os.remove(path)
    if os.path.exists(out):
        os.remove(out)
