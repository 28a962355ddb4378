#!/usr/bin/env bash
# End-to-end run of the real kelvora executable in a private X server (Xvfb,
# no window manager), driven only by X input events through xdotool: clicks
# at the controls' designed positions, typed text and keys. A planner's
# session under a Czech locale goes through every computing module, a
# rejected input, a field that does not convert, the advisor, "Smazat
# poslední výsledek" and a save through the real save dialog; the saved
# file's bytes must equal the expected Windows-1250 text. Then Ctrl+Shift+S
# saves the same results as PDF through the real dialog (its text is read
# back with pdftotext), the log's menu is opened with the context-menu key
# and the print dialog reached with the arrows, and F1 opens the method
# window.
#
# Usage: run_e2e.sh path/to/kelvora     (XL_KEEP_TMP=1 keeps the scratch folder)
set -euo pipefail

program="$(realpath "${1:?usage: run_e2e.sh path/to/kelvora}")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tests/e2e/xlib.sh
source "$here/xlib.sh"

for tool in Xvfb xkbcomp xdotool xwininfo pdftotext; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (bash scripts/deps.sh)" >&2; exit 1; }
done
locale -a 2>/dev/null | grep -qi '^cs_CZ\.utf-\?8$' || { echo "e2e: locale cs_CZ.UTF-8 is missing (bash scripts/deps.sh)" >&2; exit 1; }

started=$(xl_now_ms)
xl_install_traps
xl_make_tmp
xl_start_xvfb
xl_czech_keymap
xl_start_kelvora "$program" cs_CZ.UTF-8

# Waits for a dialog of Qt's whose caption is Qt's Czech text or, without
# Qt's translation, its English one; prints its id.
wait_qt_dialog() {
  local czech="$1" english="$2" deadline id
  deadline=$(( $(xl_now_ms) + 10000 ))
  until id="$(xl_find "$czech" || xl_find "$english")"; do
    [ "$(xl_now_ms)" -lt "$deadline" ] && xl_kelvora_alive || return 1
    sleep 0.05
  done
  echo "$id"
}

# Answers the save dialog that has just been asked for: the name typed into
# its file name field (which has the focus), Return; then waits until the
# dialog is gone, the main window alone is shown and the file is there.
#   save_through_dialog WHAT TYPED_NAME EXPECTED_FILE
save_through_dialog() {
  local what="$1" typed="$2" file="$3" dialog deadline
  dialog="$(wait_qt_dialog "Uložit jako" "Save As")" || xl_fail "$what did not appear"
  xl_wait_focus "$dialog" || xl_fail "$what has no keyboard focus"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay "$XL_TYPE_DELAY" -- "$typed"
  xl_key "$dialog" Return
  xl_wait_gone "$dialog" 5000 || xl_fail "$what did not close on Return"
  xl_move_to Form3
  deadline=$(( $(xl_now_ms) + 5000 ))
  until [ -e "$file" ]; do
    [ "$(xl_now_ms)" -lt "$deadline" ] || xl_fail "no file $file was written"
    sleep 0.05
  done
}

# ------------------------------------------------------------ main window
xl_step "the main window opens alone at its designed place"
xl_move_to Form3

xl_step "municipality name with Czech letters in obec"
xl_set Form3 obec "Žďár nad Sázavou"

# ------------------------------------------------------------ BRKO
xl_step "BRKO: open from the main window"
xl_open Form1

xl_step "BRKO: 1000 inhabitants, C 600, P 400, Počítat"
xl_set_all Form1 pocetobyvatel 1000 c 600 p 400
xl_press Form1 calculate
xl_move_to Form3

xl_step "BRKO: population 0 is rejected with a message box"
xl_open Form1
xl_set Form1 pocetobyvatel 0
xl_press Form1 calculate
xl_answer_box
xl_expect_stays Form1

xl_step "BRKO: 'abc' in C shows the error box"
xl_set_all Form1 pocetobyvatel 1000 c abc
xl_press Form1 calculate
xl_answer_box
xl_expect_stays Form1

xl_step "BRKO: Zpět"
xl_press Form1 Button1
xl_move_to Form3

# ------------------------------------------------------------ BRO
xl_step "BRO: 2 ha of gardens"
xl_open Form4
xl_set Form4 zahrady 2
xl_press Form4 Button1                # "Další"
xl_move_to Form8

xl_step "BRO: at 10 t/ha, Počítat"
xl_set Form8 zahrady2 10
xl_press Form8 Button2                # "Počítat"
xl_move_to Form3

# ------------------------------------------------------------ advisor
xl_step "advisor: type BRO z obce into the list"
xl_open Form5
xl_set Form5 ComboBox1 "BRO z obce"
xl_step "advisor: Zpět"
xl_press Form5 Button2
xl_move_to Form3

# ------------------------------------------------------------ containers
xl_step "containers: tick both kinds (14 m3, 120 l), Pokračovat"
xl_open Form6
xl_tick Form6 CheckBox1               # "Kontejner (VOK)"
xl_tick Form6 CheckBox2               # "Sběrná nádoba"
xl_press Form6 Button1                # "Pokračovat"
xl_move_to Form9

xl_step "containers: 12 and 52 pickups, 100 t and 10 t, Počítat"
xl_set_all Form9 Edit3 100 Edit4 10
xl_press Form9 Button1                # "Počítat"
xl_move_to Form3

# ------------------------------------------------------------ economy
xl_step "economy: vessels, 10 x 500 + 2 x 20000"
xl_open Form7
xl_set_all Form7 ComboBox1 "Náklady na sběrné nádoby" Edit1 10 Edit2 500 Edit5 2 Edit6 20000
xl_press Form7 Button1                # "Počítat"
xl_step "economy: the summary box, then the window stays"
xl_answer_box
xl_expect_stays Form7
xl_press Form7 Button2                # "Zpět"
xl_move_to Form3

# ------------------------------------------------------------ log and file
xl_step "Smazat poslední výsledek"
xl_press Form3 Button9

xl_step "Uložit výsledky jako TXT through the save dialog"
saved="$XL_TMP/out/výsledky.txt"
xl_press Form3 Button8
save_through_dialog "the save dialog" "$saved" "$saved"

xl_step "the saved bytes are the expected Windows-1250 text with CR LF"
# Ž 8E, ď EF, á E1, ž 9E, í ED, č E8, ů F9, é E9, ě EC, ý FD.
expected="$XL_TMP/expected.txt"
prefix='\216\357\341r nad S\341zavou: '
{
  printf "${prefix}Mno\\236stv\\355 BRKO je 18,889tun, co\\236 je 37m3.\\r\\n"
  printf "${prefix}Mno\\236stv\\355 BRO je: 20 tun.\\r\\n"
  printf "${prefix}Po\\350et kontejner\\371 za dan\\351 obdob\\355 bude: 2\\r\\n"
  printf "${prefix}Po\\350et sb\\354rn\\375ch n\\341dob za dan\\351 obdob\\355 bude: 6\\r\\n"
} >"$expected"
if ! cmp -s "$expected" "$saved"; then
  echo "e2e: expected bytes:" >&2; od -An -c "$expected" >&2
  echo "e2e: saved bytes:" >&2; od -An -c "$saved" >&2
  xl_fail "the saved file differs from the expected text"
fi

xl_step "Ctrl+Shift+S saves the results as PDF through the save dialog"
pdf="$XL_TMP/out/výsledky"            # typed without its extension
xl_press Form3 Memo1                  # into the log: the main window takes the keyboard
xl_key "$(xl_win Form3)" ctrl+shift+s
save_through_dialog "the PDF's save dialog" "$pdf" "$pdf.pdf"

xl_step "the PDF reads as the header, the four results and the page number"
pdftotext -layout "$pdf.pdf" "$XL_TMP/pdf.txt" || xl_fail "pdftotext could not read $pdf.pdf"
sed 's/^ *//; s/ *$//' "$XL_TMP/pdf.txt" | tr -d '\f' | grep -v '^$' >"$XL_TMP/pdf.rows"
head -n 1 "$XL_TMP/pdf.rows" | grep -Eq '^Kelvora – výsledky +[0-9]{1,2}\. [0-9]{1,2}\. [0-9]{4} [0-9]{1,2}:[0-9]{2}$' ||
  xl_fail "the PDF's first row is not the title with the date and time: $(head -n 1 "$XL_TMP/pdf.rows")"
town="Žďár nad Sázavou"
printf '%s\n' "$town" \
  "$town: Množství BRKO je 18,889tun, což je 37m3." \
  "$town: Množství BRO je: 20 tun." \
  "$town: Počet kontejnerů za dané období bude: 2" \
  "$town: Počet sběrných nádob za dané období bude: 6" \
  "strana 1 z 1" >"$XL_TMP/pdf.expected"
if ! tail -n +2 "$XL_TMP/pdf.rows" | cmp -s "$XL_TMP/pdf.expected" -; then
  echo "e2e: expected PDF text:" >&2; cat "$XL_TMP/pdf.expected" >&2
  echo "e2e: PDF text:" >&2; cat "$XL_TMP/pdf.rows" >&2
  xl_fail "the PDF's text differs from the results"
fi

xl_step "the context-menu key and the arrows reach Tisk výsledků…, Esc cancels the print dialog"
# With no window manager the closed dialog leaves the keyboard focus nowhere;
# a click into the log brings it back, as for a user.
xl_press Form3 Memo1
xl_key "$(xl_win Form3)" Menu
xl_wait_popup 5000 >/dev/null || xl_fail "the log's menu did not open on the context-menu key"
xdotool key --clearmodifiers Up Up Up Return
dialog="$(wait_qt_dialog "Tisk" "Print")" || xl_fail "the print dialog did not appear"
xl_key "$dialog" Escape
xl_wait_gone "$dialog" 5000 || xl_fail "the print dialog did not close on Esc"
xl_expect_stays Form3

xl_step "F1 opens O programu a metodice, Esc closes it"
xl_press Form3 Memo1
xl_key "$(xl_win Form3)" F1
help="$(xl_wait_caption "O programu a metodice" 5000)" || xl_fail "F1 did not open the method window"
xl_key "$help" Escape
xl_wait_gone "$help" 5000 || xl_fail "the method window did not close on Esc"
xl_expect_stays Form3

xl_step "Konec ends the program"
xl_press Form3 Button6                # "Konec"
xl_wait_kelvora_exit 10000 || xl_fail "the program did not end after Konec"
[ "$XL_APP_STATUS" -eq 0 ] || xl_fail "the program ended with status $XL_APP_STATUS"

xl_log "passed in $(( ($(xl_now_ms) - started) / 1000 )) s"
