#!/usr/bin/env bash
# The real kelvora under a window manager (openbox) that frames its windows,
# driven only by the keyboard through X input events. Every window keeps its
# designed outer frame (caption and borders included) and the boxes open
# centred on the screen; at twice the scale on a 1600 x 1200 screen every
# window lies inside the screen. Along the way: a window opens with its first
# field selected, and Esc leaves a module window.
#
# Usage: run_wm.sh path/to/kelvora     (XL_KEEP_TMP=1 keeps the scratch folder)
set -euo pipefail

program="$(realpath "${1:?usage: run_wm.sh path/to/kelvora}")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
XL_SCREEN=1600x1200x24
# shellcheck source=tests/e2e/xlib.sh
source "$here/xlib.sh"

for tool in Xvfb xkbcomp xdotool xwininfo xprop openbox; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (bash scripts/deps.sh)" >&2; exit 1; }
done

xl_install_traps
xl_make_tmp
xl_start_xvfb
xl_czech_keymap
xl_start_wm

# Waits for the window in view with this caption; prints its id.
wait_window() {
  local id
  id="$(xl_wait_caption "$1" 10000)" || xl_fail "\"$1\" did not appear"
  echo "$id"
}

# Waits (bounded) until the window's outer frame satisfies the check
# function, called with "x y width height"; fails with what it last was.
wait_frame() {
  local id="$1" check="$2" what="$3" frame deadline
  deadline=$(( $(xl_now_ms) + 5000 ))
  while :; do
    frame="$(xl_frame "$id")"
    [ "$frame" != unframed ] && $check $frame && return 0
    [ "$(xl_now_ms)" -lt "$deadline" ] || xl_fail "$what: outer frame is $frame"
    sleep 0.05
  done
}

# Keys for the focused window; the window manager gives new windows the focus.
keys() {
  local id="$1"
  shift
  xl_key "$id" "$@"
}

designed() { [ "$1 $2 $3 $4" = "$EXPECT" ]; }
centred() {
  local cx=$(( $1 + $3 / 2 )) cy=$(( $2 + $4 / 2 ))
  [ "${cx#-}" -ge 799 ] && [ "$cx" -le 801 ] && [ "$cy" -ge 599 ] && [ "$cy" -le 601 ]
}
on_screen() { [ "$1" -ge 0 ] && [ "$2" -ge 0 ] && [ $(( $1 + $3 )) -le 1600 ] && [ $(( $2 + $4 )) -le 1200 ]; }

# ------------------------------------------------------------ designed frames
xl_start_kelvora "$program" cs_CZ.UTF-8

xl_step "the main window's outer frame is its designed one"
f3="$(wait_window "${XL_CAPTION[Form3]}")"
EXPECT="${XL_FRAME[Form3]}" wait_frame "$f3" designed "Form3"

xl_step "Enter on the first launcher opens BRKO at its designed frame"
keys "$f3" Return
f1="$(wait_window "${XL_CAPTION[Form1]}")"
EXPECT="${XL_FRAME[Form1]}" wait_frame "$f1" designed "Form1"

xl_step "the population field is selected: typing replaces its 0"
keys "$f1" 1 0 0 0 Tab 6 0 0 Tab 5 0 0 Tab Return
box="$(xl_wait_caption "$XL_BOX_CAPTION")" || xl_fail "no message box for 600 + 500 against 1000"

xl_step "the message box is centred on the screen"
wait_frame "$box" centred "the message box"
keys "$box" Return
xl_wait_gone "$box" || xl_fail "the message box stayed"

xl_step "Esc leaves the BRKO window for the main window"
keys "$f1" Escape
xl_wait_gone "$f1" || xl_fail "Esc did not leave Form1"
XL_WIN[Form3]="$(wait_window "${XL_CAPTION[Form3]}")"
xl_step "Konec ends the run"
xl_press Form3 Button6                # "Konec"
xl_wait_kelvora_exit 10000 || xl_fail "the program did not end after Konec"

# ------------------------------------------------------------ twice the scale
XL_APP_ENV=(QT_SCALE_FACTOR=2)
xl_start_kelvora "$program" cs_CZ.UTF-8

xl_step "2x: the main window lies inside the screen"
f3="$(wait_window "${XL_CAPTION[Form3]}")"
wait_frame "$f3" on_screen "Form3 at 2x"

xl_step "2x: the economic balance lies inside the screen"
keys "$f3" Tab Tab Tab Return
f7="$(wait_window "${XL_CAPTION[Form7]}")"
wait_frame "$f7" on_screen "Form7 at 2x"
keys "$f7" Escape
xl_wait_gone "$f7" || xl_fail "Esc did not leave Form7"

xl_step "2x: BRO step 2 lies inside the screen"
f3="$(wait_window "${XL_CAPTION[Form3]}")"
keys "$f3" shift+Tab shift+Tab Return
f4="$(wait_window "${XL_CAPTION[Form4]}")"
keys "$f4" Return
xl_wait_gone "$f4" || xl_fail "Další did not leave Form4"
f8="$(wait_window "${XL_CAPTION[Form8]}")"
wait_frame "$f8" on_screen "Form8 at 2x"
keys "$f8" Escape
xl_wait_gone "$f8" || xl_fail "Esc did not leave Form8"

xl_step "2x: the container count lies inside the screen"
f3="$(wait_window "${XL_CAPTION[Form3]}")"
keys "$f3" Tab Tab Tab Return
f6="$(wait_window "${XL_CAPTION[Form6]}")"
wait_frame "$f6" on_screen "Form6 at 2x"
keys "$f6" space Return
xl_wait_gone "$f6" || xl_fail "Pokračovat did not leave Form6"
f9="$(wait_window "${XL_CAPTION[Form9]}")"
wait_frame "$f9" on_screen "Form9 at 2x"

xl_log "passed"
