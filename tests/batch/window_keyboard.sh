#!/usr/bin/env bash
# The batch window from the keyboard alone, as a planner coming from a
# spreadsheet works: the real window in a private X server with a window
# manager (which gives the focus back to the window a dialog leaves), keys
# from xdotool and never the mouse. It opens the region with Ctrl+O through
# the file dialog, deletes a municipality's row that is there twice (the
# cursor on it, Ctrl+-), pastes a block of cells copied from a spreadsheet
# (on the clipboard as LibreOffice Calc leaves it: tab-separated text with
# the decimal comma, a line feed after each row), saves the table, makes the
# report through its dialog and exports the chart as SVG from the Soubor
# menu, then as PNG and SVG from the chart's own menu (Shift+F10, the menu
# key). The files are checked afterwards against the original table.
#
# Usage: window_keyboard.sh path/to/kelvora-davka-okno path/to/kraj.csv
#        (KEL_KEEP_TMP=1 keeps the scratch folder)
set -euo pipefail
program="$(realpath "$1")"
fixture="$(realpath "$2")"
for tool in Xvfb xdotool xprop openbox xclip pdftotext /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "window_keyboard: $tool is missing (bash scripts/deps.sh)"; exit 1; }
done

tmp="$(mktemp -d "${TMPDIR:-/tmp}/kelvora-davka-keys.XXXXXX")"
mkdir -p "$tmp/home" "$tmp/runtime" && chmod 700 "$tmp/runtime"
pids=() app_pid=""
cleanup() {
  local rc=$?
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[$i]}" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  if [ -n "${KEL_KEEP_TMP:-}" ]; then echo "window_keyboard: kept $tmp" >&2; else rm -rf "$tmp"; fi
  exit "$rc"
}
trap cleanup EXIT
fail() { echo "window_keyboard: $*" >&2; [ -f "$tmp/app.log" ] && sed 's/^/  app: /' "$tmp/app.log" >&2; exit 1; }
# shellcheck source=xwindows.sh
source "$(dirname "$0")/xwindows.sh"
keys() { xdotool key --clearmodifiers --delay 40 "$@"; }
# The file dialog of that title: a path typed into its name field and taken.
through_dialog() {
  wait_for 10000 has_window "$1" || fail "no dialog \"$1\""
  sleep 0.4
  xdotool type --delay 15 "$2"
  keys Return
  wait_for 10000 no_window "$1" || fail "the dialog \"$1\" stayed"
  sleep 0.5
}

exec 3<>"$tmp/displayfd"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1400x900x24 >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
display=""
for _ in $(seq 100); do
  display="$(tr -dc '0-9' <"$tmp/displayfd" || true)"
  [ -n "$display" ] && break
  sleep 0.1
done
[ -n "$display" ] || fail "Xvfb gave no display"
export DISPLAY=":$display"
openbox --sm-disable >"$tmp/wm.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

# The region with one municipality's row twice: Dolní Lípa's baseline
# (line 10) again right below it, as a paste done twice leaves it.
awk 'NR == 10 { print; print; next } { print }' "$fixture" >"$tmp/kraj.csv"
[ "$(sed -n 11p "$tmp/kraj.csv")" = "$(sed -n 10p "$fixture")" ] || fail "the duplicate was not made"

sanitizer=()
for v in ASAN_OPTIONS UBSAN_OPTIONS; do
  [ -n "${!v:-}" ] && sanitizer+=("$v=${!v}")
done
sanitizer+=("LSAN_OPTIONS=suppressions=$(cd "$(dirname "$0")/../e2e" && pwd)/lsan.supp:print_suppressions=0")
( cd "$tmp/home" && exec env -i PATH=/usr/bin:/bin HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/runtime" \
    "${sanitizer[@]}" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8 "$program" ) >"$tmp/app.log" 2>&1 &
app_pid=$!

title="Kelvora – hromadný výpočet"
wait_for 15000 has_window "$title" || fail "the window did not appear"
win="$(window_named "$title")"
xdotool windowactivate --sync "$win" 2>/dev/null || true
sleep 0.5

# Ctrl+O and the file dialog.
keys ctrl+o
through_dialog "Otevřít tabulku" "$tmp/kraj.csv"
sleep 1

# The duplicate is the table's tenth row (file line 11): from the first
# cell nine rows down, and Ctrl+- deletes the row the cursor is in. The
# caption marks the table as changed once it is gone.
keys ctrl+Home
keys Down Down Down Down Down Down Down Down Down
keys ctrl+minus
wait_for 5000 has_window "$title\\*" || fail "Ctrl+- changed nothing"

# A block of two rows and three columns, as Calc copies it: gardens' area,
# their yield and the parks' area of the first municipality's two rows.
printf '3,75\t11\t0,8\n4,2\t9,5\t1,25\n' >"$tmp/block.txt"
xclip -selection clipboard -quiet -in "$tmp/block.txt" >"$tmp/xclip.log" 2>&1 &
pids+=($!)
wait_for 5000 bash -c '[ "$(xclip -selection clipboard -out 2>/dev/null)" = "$(cat "$0")" ]' "$tmp/block.txt" \
  || fail "the block did not reach the clipboard"
# From the first cell six to the right: the gardens' area.
keys ctrl+Home
keys Right Right Right Right Right Right
keys ctrl+v
sleep 0.5

# Ctrl+S saves in place; the caption loses its mark.
keys ctrl+s
wait_for 10000 has_window "$title" || fail "the table was not saved"

/usr/bin/python3 - "$fixture" "$tmp/kraj.csv" <<'PY' || fail "the saved table is not the original with the row gone and the block pasted"
import sys

def rows(path):
    with open(path, encoding="utf-8-sig") as f:
        return [line.rstrip("\r\n").split(";") for line in f]

original, saved = rows(sys.argv[1]), rows(sys.argv[2])
expected = [list(r) for r in original]
# The block at data rows 1 and 2, columns zahrady_ha, zahrady_t_ha, parky_ha.
expected[1][6:9] = ["3,75", "11", "0,8"]
expected[2][6:9] = ["4,2", "9,5", "1,25"]
if saved != expected:
    print(f"saved {len(saved)} lines, expected {len(expected)}", file=sys.stderr)
    for i, (a, b) in enumerate(zip(saved, expected)):
        if a != b:
            print(f"line {i + 1}: saved {a}\n          expected {b}", file=sys.stderr)
            break
    sys.exit(1)
PY

# The report through its dialog, the path typed over the suggested name.
keys ctrl+r
through_dialog "Uložit zprávu jako PDF" "$tmp/zprava.pdf"
wait_for 30000 test -s "$tmp/zprava.pdf" || fail "the report was not written"
wait_for 5000 has_window "$title" || fail "the window did not come back after the report"
sleep 0.5
pdftotext -layout "$tmp/zprava.pdf" "$tmp/report.txt"
text="$(cat "$tmp/report.txt")"
grep -q "Počet obcí: 240" <<<"$text" || fail "the report lacks the municipalities' count"
# The region's own 480 rows and its 3 planted faults: the duplicate is gone.
grep -q "Počet řádků tabulky: 480, s chybami: 3" <<<"$text" || fail "the report does not count 480 rows with 3 faults"
# The pasted rows computed: BRO is the gardens' area times their yield,
# plus the parks' (0,8 ha at 13,4 t/ha; 1,25 ha at 13,6 t/ha) and the
# greenery's mass (29,3 t; 20,2 t).
bro2="$(/usr/bin/python3 -c 'print(f"{3.75 * 11 + 0.8 * 13.4 + 29.3:.2f}".replace(".", ","))')"
bro3="$(/usr/bin/python3 -c 'print(f"{4.2 * 9.5 + 1.25 * 13.6 + 20.2:.2f}".replace(".", ","))')"
grep -Eq "^ *2 +530001 +Nová Kamenná +výchozí +$bro2 .* v pořádku\$" <<<"$text" \
  || fail "row 2 is not in the report with BRO $bro2"
grep -Eq "^ *3 +530001 +Nová Kamenná +varianta A +$bro3 .* v pořádku\$" <<<"$text" \
  || fail "row 3 is not in the report with BRO $bro3"

# The chart as SVG from the Soubor menu: Alt+S, then its letter r.
keys alt+s
sleep 0.5
keys r
through_dialog "Uložit graf jako SVG" "$tmp/graf.svg"
wait_for 10000 test -s "$tmp/graf.svg" || fail "the chart was not exported"
# The region's chart of the edited table: its BRO bars carry the totals
# and the difference that the report's Souhrn prints.
/usr/bin/python3 - "$tmp/graf.svg" "$tmp/report.txt" <<'PY' || fail "the exported chart is not the region's chart of the edited table"
import re
import sys
import xml.etree.ElementTree as ET

root = ET.parse(sys.argv[1]).getroot()
if root.tag != "{http://www.w3.org/2000/svg}svg":
    sys.exit(f"the root is {root.tag}")
texts = [(t.text or "").strip() for t in root.iter("{http://www.w3.org/2000/svg}text")]
for wanted in ("Celý region – kraj", "Odpad celkem [t]", "BRO [t]", "Náklady na dopravu [Kč]",
               "výchozí (srovnávací)", "varianta A"):
    if wanted not in texts:
        sys.exit(f"no text {wanted!r} in the chart: {texts}")
# The panel's title, then its bars' values in the scenarios' order, then
# varianta A's difference from výchozí, each as the report prints it.
at = texts.index("BRO [t]")
chart = [v.replace("\u00a0", " ") for v in texts[at + 1:at + 4]]
with open(sys.argv[2], encoding="utf-8") as f:
    lines = [l.strip() for l in f]
# Its values, then under them the differences over the pairs.
at = next(i for i, l in enumerate(lines) if l.startswith("BRO [t] "))
difference = next(l for l in lines[at:] if l.startswith("rozdíl proti „výchozí“ v párech"))
printed = [v.replace("\u00a0", " ") for l in (lines[at], difference)
           for v in re.findall(r"[+−]?\d{1,3}(?:[ \u00a0]\d{3})*,\d\d", l)]
if chart != printed:
    sys.exit(f"the chart's BRO is {chart}, the report's {printed}")
PY

# The chart's own menu: Alt+G to its tab, Tab to the chart, then Shift+F10
# and its letter p for the PNG, the menu key and s for the SVG.
xdotool keydown alt; sleep 0.15; xdotool key g; sleep 0.15; xdotool keyup alt; sleep 0.5
keys Tab
sleep 0.5
keys shift+F10
sleep 0.5
keys p
through_dialog "Uložit graf jako PNG" "$tmp/graf.png"
wait_for 10000 test -s "$tmp/graf.png" || fail "Shift+F10 and p exported no PNG"
[ "$(head -c 8 "$tmp/graf.png" | od -An -tx1 | tr -d ' ')" = "89504e470d0a1a0a" ] || fail "graf.png is no PNG"
keys Menu
sleep 0.5
keys s
through_dialog "Uložit graf jako SVG" "$tmp/graf2.svg"
wait_for 10000 test -s "$tmp/graf2.svg" || fail "the menu key and s exported no SVG"
/usr/bin/python3 - "$tmp/graf.svg" "$tmp/graf2.svg" <<'PY' || fail "the chart's menu saved another chart than the Soubor menu"
import sys
import xml.etree.ElementTree as ET

# The same texts; the sizes differ with the chart's tab shown or not.
texts = [[t.text for t in ET.parse(p).getroot().iter("{http://www.w3.org/2000/svg}text")] for p in sys.argv[1:]]
if texts[0] != texts[1]:
    sys.exit(f"{texts[0]} against {texts[1]}")
PY

# No unsaved edits: Ctrl+Q ends the program at once.
keys ctrl+q
app_ended
echo "window_keyboard: passed"
