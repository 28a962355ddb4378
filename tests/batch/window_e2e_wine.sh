#!/usr/bin/env bash
# The Windows batch window under Wine in a private X server, driven by X
# input events: it opens the region given on its command line, a problem is
# reached from the list and its cell fixed by typing, the table is saved
# (its bytes checked), the chart is saved from its own menu (Shift+F10, one
# menu only) and Ctrl+Q ends the program.
#
# Usage: window_e2e_wine.sh path/to/kelvora-davka-okno.exe path/to/kraj.csv
#   WINEPREFIX: a Wine prefix of the caller's own (required).
set -euo pipefail
program="$(realpath "$1")"
fixture="$(realpath "$2")"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# shellcheck source=tests/e2e/xlib.sh
source "$root/tests/e2e/xlib.sh"
# shellcheck source=tests/e2e/xlib_wine.sh
source "$root/tests/e2e/xlib_wine.sh"
[ -n "${WINEPREFIX:-}" ] || { echo "window_e2e_wine: set WINEPREFIX" >&2; exit 1; }

xw_install_traps
xl_make_tmp
xl_start_xvfb
cp "$fixture" "$XL_TMP/kraj.csv"
(
  cd "$XL_TMP/home" &&
  exec env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$HOME" WINEPREFIX="$WINEPREFIX" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY="$XL_DISPLAY" LANG=cs_CZ.UTF-8 LC_ALL=cs_CZ.UTF-8 \
    wine "$program" "Z:${XL_TMP//\//\\}\\kraj.csv"
) >"$XL_TMP/kelvora.log" 2>&1 &
XL_APP_PID=$!
XL_APP_CHILD=1

xl_step "the window opens with the region"
win="$(xl_wait_caption "Kelvora – hromadný výpočet" 30000)" || xl_fail "the batch window did not appear"
sleep 3
read -r ox oy <<<"$(xl_origin "$win")"
# A click on a cell gives the window the focus, as a user's does.
xdotool mousemove --sync $((ox + 300)) $((oy + 200)) click 1
xl_wait_focus "$win" || xl_fail "the window did not take the focus"

xl_step "Alt+P to the problems, the fourth to its cell, 12,5 typed over it"
xdotool key --delay 60 alt+p Home Down Down Down Return
sleep 0.5
xdotool type --delay 60 "12,5"
xdotool key Return
sleep 0.5

xl_step "Ctrl+S saves the table in its own form"
xdotool key ctrl+s
deadline=$(( $(xl_now_ms) + 10000 ))
until grep -q "530092;Stará Lukavá;;1286;514;772;12,5;" "$XL_TMP/kraj.csv"; do
  [ "$(xl_now_ms)" -lt "$deadline" ] || xl_fail "the fixed cell was not saved: $(sed -n 28p "$XL_TMP/kraj.csv")"
  sleep 0.2
done
head -c 3 "$XL_TMP/kraj.csv" | od -An -tx1 | grep -q "ef bb bf" || xl_fail "the saved table lost its byte-order mark"

xl_step "Shift+F10 on the chart opens its menu once: p saves the PNG, and no second menu takes the next key"
xdotool key --delay 60 alt+g
sleep 0.5
xdotool key Tab
sleep 0.5
xdotool key shift+F10
sleep 1
xdotool key p
xl_wait_caption "Uložit graf jako PNG" 10000 >/dev/null || xl_fail "Shift+F10 and p gave no save dialog"
sleep 0.5
xdotool type --delay 30 "Z:${XL_TMP//\//\\}\\graf.png"
xdotool key Return
deadline=$(( $(xl_now_ms) + 10000 ))
until [ -s "$XL_TMP/graf.png" ]; do
  [ "$(xl_now_ms)" -lt "$deadline" ] || xl_fail "the chart was not saved as PNG"
  sleep 0.2
done
sleep 1
xdotool key s
sleep 1.5
if xl_wait_caption "Uložit graf jako SVG" 1000 >/dev/null 2>&1; then
  xl_fail "a second menu was open after the first one's choice"
fi

xl_step "Ctrl+Q ends the program"
xdotool mousemove --sync $((ox + 300)) $((oy + 200)) click 1
sleep 0.3
xdotool key ctrl+q
xl_wait_kelvora_exit 15000 || xl_fail "the window did not close on Ctrl+Q"
[ "$XL_APP_STATUS" = 0 ] || xl_fail "the program ended with $XL_APP_STATUS"
xl_log "batch window under Wine: passed"
