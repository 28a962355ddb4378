#!/usr/bin/env bash
# The real batch window in a private X server (Xvfb, its display chosen by
# the server itself), driven by the keyboard as a planner would: open the
# region through the file dialog, go to a problem from the list, fix its cell
# by typing, save the table, save the report, quit. With SHOTS=DIR it also
# takes the screenshots of the window, the chart and a report page.
#
# Usage: window_e2e.sh path/to/kelvora-davka-okno path/to/kraj.csv
set -euo pipefail
program="$(realpath "$1")"
fixture="$(realpath "$2")"
for tool in Xvfb xdotool pdftotext; do
  command -v "$tool" >/dev/null || { echo "window_e2e: $tool is missing (bash scripts/deps.sh)"; exit 1; }
done

tmp="$(mktemp -d "${TMPDIR:-/tmp}/kelvora-davka-e2e.XXXXXX")"
mkdir -p "$tmp/home" "$tmp/runtime" && chmod 700 "$tmp/runtime"
xvfb_pid="" app_pid=""
cleanup() {
  for pid in "$app_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$pid" ] && wait "$pid" 2>/dev/null || true
  done
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "window_e2e: $*" >&2; [ -n "${SHOTS:-}" ] && import -window root "$SHOTS/failure.png"; [ -f "$tmp/app.log" ] && sed 's/^/  app: /' "$tmp/app.log" >&2; exit 1; }
# shellcheck source=xwindows.sh
source "$(dirname "$0")/xwindows.sh"
keys() { xdotool key --clearmodifiers --delay 30 "$@"; }

exec 3>"$tmp/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1400x900x24 >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
deadline=$(( $(now_ms) + 10000 ))
until [ -s "$tmp/display" ]; do
  [ "$(now_ms)" -lt "$deadline" ] || fail "Xvfb gave no display"
  sleep 0.05
done
export DISPLAY=":$(tr -d '\n' <"$tmp/display")"

cp "$fixture" "$tmp/kraj.csv"
# A sanitizer build keeps its options, and leaves alone the leaks at exit of
# the system libraries that only a real X server makes it load.
sanitizer=()
for v in ASAN_OPTIONS UBSAN_OPTIONS; do
  [ -n "${!v:-}" ] && sanitizer+=("$v=${!v}")
done
sanitizer+=("LSAN_OPTIONS=suppressions=$(cd "$(dirname "$0")/../e2e" && pwd)/lsan.supp:print_suppressions=0")
( cd "$tmp/home" && exec env -i PATH=/usr/bin:/bin HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/runtime" \
    "${sanitizer[@]}" \
    DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8 "$program" ) >"$tmp/app.log" 2>&1 &
app_pid=$!

title="Kelvora – hromadný výpočet"
wait_for 15000 has_window "$title" || fail "the window did not appear"
win="$(window_named "$title")"
xdotool windowmove "$win" 0 0 windowsize "$win" 1300 820 windowfocus --sync "$win" || true
sleep 0.5

# Open the region through the dialog.
keys ctrl+o
wait_for 10000 has_window "Otevřít tabulku" || fail "no open dialog"
dialog="$(window_named "Otevřít tabulku")"
xdotool windowfocus --sync "$dialog" || true
sleep 0.3
xdotool type --delay 10 "$tmp/kraj.csv"
keys Return
wait_for 10000 bash -c "[ -z \"\$(xdotool search --onlyvisible --name '^Otevřít tabulku\$')\" ]" || fail "the open dialog stayed"
# With no window manager, a closed dialog leaves the X focus nowhere; a
# user's click on the window brings it back.
xdotool mousemove --window "$win" 600 300 click 1
sleep 2

[ -n "${SHOTS:-}" ] && import -window root -crop 1300x820+0+0 +repage "$SHOTS/batch-window.png"

# Alt+P from the table to the problems list (Tab moves through the cells),
# its fourth problem (row 28's garden area); Return goes to the cell, and
# typing over it fixes it.
keys alt+p
sleep 0.6
keys Home Down Down Down Return
sleep 0.6
xdotool type --delay 30 "12,5"
keys Return
# The edit is taken when the caption marks the table as changed; the save
# then takes the mark away again.
wait_for 5000 has_window "$title\\*" || fail "the typed fix did not reach the table"
# Ctrl+S is pressed again should the first one come before the window took
# the keyboard back from the cell's editor.
saved=""
for _ in 1 2 3; do
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  keys ctrl+s
  if wait_for 3000 has_window "$title"; then saved=1; break; fi
done
[ -n "$saved" ] || fail "the table was not saved"
wait_for 5000 grep -q "530092;Stará Lukavá;;1286;514;772;12,5;" "$tmp/kraj.csv" || { sed -n 28p "$tmp/kraj.csv" | od -c | head -5; fail "the fixed cell was not saved"; }

if [ -n "${SHOTS:-}" ]; then
  xdotool mousemove --window "$win" 229 31 click 1
  sleep 1
  import -window root -crop 1300x820+0+0 +repage "$SHOTS/batch-chart.png"
  xdotool mousemove --window "$win" 34 31 click 1; sleep 0.3
fi

# The report through its dialog.
keys ctrl+r
wait_for 10000 has_window "Uložit zprávu jako PDF" || fail "no report dialog"
sleep 0.3
xdotool type --delay 10 "$tmp/zprava.pdf"
keys Return
wait_for 30000 test -s "$tmp/zprava.pdf" || fail "the report was not written"
sleep 0.5
text="$(pdftotext -layout "$tmp/zprava.pdf" -)"
grep -q "Počet obcí: 240" <<<"$text" || fail "the report lacks the municipalities' count"
# The fixed row computed: its status on the table's pages.
grep -Eq "^ *28 +530092 +Stará Lukavá .* v pořádku" <<<"$text" || fail "row 28 is not computed in the report"
if [ -n "${SHOTS:-}" ] && command -v pdftoppm >/dev/null; then
  pdftoppm -png -r 70 -f 4 -l 4 "$tmp/zprava.pdf" "$tmp/page"
  cp "$tmp"/page*.png "$SHOTS/batch-report-page.png"
fi

# No unsaved edits: Ctrl+Q ends the program at once.
xdotool mousemove --window "$win" 600 300 click 1
sleep 0.3
keys ctrl+q
app_ended
echo "window_e2e: passed"
