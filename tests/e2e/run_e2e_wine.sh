#!/usr/bin/env bash
# End-to-end run of the Windows program under Wine in a private X server
# (Xvfb, no window manager), driven only by X input events through xdotool,
# as tests/e2e/run_e2e.sh drives the Linux program: a planner's session under
# a Czech locale computes BRKO and BRO, meets the error box of a field that
# does not convert, and saves the log through the file dialog that Wine shows
# into a folder with Czech letters in its name; the saved bytes must equal
# the Windows-1250 text the Linux build writes for the same log.
#
# Usage: run_e2e_wine.sh path/to/kelvora.exe|path/to/shortcut.lnk
#   WINEPREFIX: a Wine prefix of the caller's own (required).
#   XL_KEEP_TMP=1 keeps the scratch folder.
set -euo pipefail

program="$(realpath "${1:?usage: run_e2e_wine.sh path/to/kelvora.exe|shortcut.lnk}")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tests/e2e/xlib.sh
source "$here/xlib.sh"
# shellcheck source=tests/e2e/xlib_wine.sh
source "$here/xlib_wine.sh"

for tool in Xvfb xdotool xwininfo xkbcomp xclip wine wineserver; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (bash scripts/windows.sh packages)" >&2; exit 1; }
done
locale -a 2>/dev/null | grep -qi '^cs_CZ\.utf-\?8$' || { echo "e2e: locale cs_CZ.UTF-8 is missing (bash scripts/deps.sh)" >&2; exit 1; }
[ -n "${WINEPREFIX:-}" ] || { echo "e2e: set WINEPREFIX to a Wine prefix of your own" >&2; exit 1; }

started=$(xl_now_ms)
xw_install_traps
xl_make_tmp
out="$XL_TMP/výstup"
mkdir -p "$out"
xl_start_xvfb
xw_czech_keymap
# The save dialog opens in the working folder.
XW_WORKDIR="$out"
xl_start_kelvora "$program" cs_CZ.UTF-8

xl_step "the main window opens alone at its designed place"
xw_learn_caption Form3 >/dev/null
xl_move_to Form3 15000

xl_step "municipality name with Czech letters in obec"
xl_set Form3 obec "Žďár nad Sázavou"

xl_step "BRKO: 1000 inhabitants, C 600, P 400, Počítat"
xl_open Form1 15000
xl_set_all Form1 pocetobyvatel 1000 c 600 p 400
xl_press Form1 calculate
xl_move_to Form3 15000

xl_step "BRKO: 'abc' in C shows the error box"
xl_open Form1 15000
xl_set_all Form1 pocetobyvatel 1000 c abc
xl_press Form1 calculate
xl_answer_box "'abc' is not a valid integer value."
xl_expect_stays Form1
xl_press Form1 Button1                # "Zpět"
xl_move_to Form3 15000

xl_step "BRO: 2 ha of gardens at 10 t/ha"
xl_open Form4 15000
xl_set Form4 zahrady 2
xl_press Form4 Button1                # "Další"
xl_move_to Form8 15000
xl_set Form8 zahrady2 10
xl_press Form8 Button2                # "Počítat"
xl_move_to Form3 15000

xl_step "Uložit výsledky jako TXT through Wine's file dialog"
xl_press Form3 Button8
dialog="$(xw_wait_file_dialog 20000)" || xl_fail "Wine's file dialog did not appear"
xl_wait_focus "$dialog" || xl_fail "the file dialog did not take the keyboard focus"
# The file name field has the focus in a new save dialog. The whole Windows
# path goes in (Wine sees the Unix root as Z:), Czech letters in the folder
# and the file name: the folder the dialog shows first is the program's
# working folder, which a shortcut sets to the program's own.
xl_type "Z:${out//\//\\}\\výsledky.txt"
xl_key "$dialog" Return
xl_wait_gone "$dialog" 10000 || xl_fail "the file dialog did not close on Return"
xl_move_to Form3 15000
saved="$out/výsledky.txt"
deadline=$(( $(xl_now_ms) + 5000 ))
until [ -s "$saved" ]; do
  [ "$(xl_now_ms)" -lt "$deadline" ] || xl_fail "no file $saved was written (the folder holds: $(ls -A "$out"))"
  sleep 0.05
done

xl_step "the saved bytes are the Linux build's Windows-1250 text with CR LF"
# Ž 8E, ď EF, á E1, ž 9E, í ED, č E8, ů F9, é E9, ě EC, ý FD.
expected="$XL_TMP/expected.txt"
prefix='\216\357\341r nad S\341zavou: '
{
  printf "${prefix}Mno\\236stv\\355 BRKO je 18,889tun, co\\236 je 37m3.\\r\\n"
  printf "${prefix}Mno\\236stv\\355 BRO je: 20 tun.\\r\\n"
} >"$expected"
if ! cmp -s "$expected" "$saved"; then
  echo "e2e: expected bytes:" >&2; od -An -c "$expected" >&2
  echo "e2e: saved bytes:" >&2; od -An -c "$saved" >&2
  xl_fail "the saved file differs from the expected text"
fi

xl_step "Konec ends the program"
xl_press Form3 Button6                # "Konec"
xl_wait_kelvora_exit 15000 || xl_fail "the program did not end after Konec"
[ "$XL_APP_STATUS" -eq 0 ] || xl_fail "the program ended with status $XL_APP_STATUS"

xl_log "passed under Wine in $(( ($(xl_now_ms) - started) / 1000 )) s"
