#!/usr/bin/env bash
# Takes screenshots of the nine windows, one message box and one error box of
# the real program, run in a private X server (Xvfb) with a window manager
# (openbox) that frames the windows as a desktop does, under a Czech locale
# and driven by X input events with typical figures, into
# docs/screenshots/*.png, with the window "O programu a metodice"; then the
# main window once more at twice the scale
# (form3-main-2x.png).
#
# Usage: scripts/screenshots.sh [path/to/kelvora]
#   Without a path, the program is built in build/release first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh" imagemagick openbox

if [ $# -ge 1 ]; then
  program="$(realpath "$1")"
else
  cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DKELVORA_BUILD_TESTS=OFF -DKELVORA_BUILD_BENCH=OFF >/dev/null
  cmake --build "$root/build/release" --target kelvora -j"$(nproc)"
  program="$root/build/release/kelvora"
fi

# shellcheck source=tests/e2e/xlib.sh
source "$root/tests/e2e/xlib.sh"
out="$root/docs/screenshots"
mkdir -p "$out"

XL_SCREEN=1600x1200x24
xl_install_traps
xl_make_tmp
xl_start_xvfb
xl_czech_keymap
xl_start_wm
xl_start_kelvora "$program" cs_CZ.UTF-8

# Under a window manager the designed frame is the outer one, caption and
# borders included, so a window is known by its caption alone.
open_form() {
  local id
  id="$(xl_wait_caption "${XL_CAPTION[$1]}" 10000)" || xl_fail "$1 did not appear"
  echo "$id"
}

# Painting follows the input asynchronously, and the window manager frames
# a window a moment after it appears: let the window settle first. The
# picture is the window as the user sees it, with its frame.
shot() {
  sleep 0.6
  import -display "$XL_DISPLAY" -window "$1" -frame "$out/$2" || xl_fail "screenshot $2 failed"
  xl_log "screenshot $out/$2"
}

xl_step "main window"
f3="$(open_form Form3)"
xl_fill "$f3" 584 88 121 21 "Žďár nad Sázavou"

xl_step "BRKO input, then the intermediate results"
xl_click "$f3" 32 184 161 25
f1="$(open_form Form1)"
xl_fill "$f1" 24 136 105 21 "1000"
xl_fill "$f1" 144 136 97 21 "abc"
xl_fill "$f1" 248 136 97 21 "400"
xl_click "$f1" 360 136 89 25
box="$(xl_wait_caption "$XL_BOX_CAPTION")" || xl_fail "no error box"
shot "$box" error-box.png
xl_key "$box" Return
xl_wait_gone "$box" || xl_fail "the error box stayed"
xl_fill "$f1" 144 136 97 21 "600"
xl_click_check "$f1" 24 176 129 17
shot "$f1" form1-brko.png
xl_click "$f1" 360 136 89 25
f2="$(open_form Form2)"
shot "$f2" form2-brko-intermediate.png
xl_click "$f2" 24 200 137 25
f3="$(open_form Form3)"

xl_step "BRO in two steps"
xl_click "$f3" 32 224 161 25
f4="$(open_form Form4)"
xl_fill "$f4" 120 104 121 21 "2"
xl_fill "$f4" 120 128 121 21 "0,75"
xl_fill "$f4" 120 152 121 21 "0,5"
xl_fill "$f4" 120 176 121 21 "3"
xl_fill "$f4" 120 200 121 21 "1,5"
xl_fill "$f4" 120 224 121 21 "0,25"
xl_fill "$f4" 416 104 121 21 "3"
xl_fill "$f4" 416 136 121 21 "0,2"
xl_fill "$f4" 416 168 121 21 "1"
shot "$f4" form4-bro-step1.png
xl_click "$f4" 424 224 75 25
f8="$(open_form Form8)"
xl_fill "$f8" 408 104 121 21 "10"
xl_fill "$f8" 408 128 121 21 "12,5"
xl_fill "$f8" 408 152 121 21 "20"
xl_fill "$f8" 408 176 121 21 "10"
xl_fill "$f8" 408 200 121 21 "5"
xl_fill "$f8" 408 224 121 21 "8"
shot "$f8" form8-bro-step2.png
xl_click "$f8" 112 264 75 25
f3="$(open_form Form3)"

xl_step "advisor with the longest recommendation"
xl_click "$f3" 208 224 161 25
f5="$(open_form Form5)"
xl_fill "$f5" 32 96 145 21 "BRO ze zahrad"
shot "$f5" form5-advisor.png
xl_fill "$f5" 32 96 145 21 "BRO z obce"
shot "$f5" form5-advisor-bro-z-obce.png
xl_click "$f5" 32 296 75 25
f3="$(open_form Form3)"

xl_step "containers: an own container volume, then an own number of pickups"
xl_click "$f3" 32 264 161 25
f6="$(open_form Form6)"
xl_click_check "$f6" 24 112 97 17
xl_click_check "$f6" 24 232 97 17
xl_fill "$f6" 256 112 145 21 "Vlastní objem"
xl_fill "$f6" 256 152 121 21 "20"
shot "$f6" form6-containers-step1.png
xl_click "$f6" 104 328 75 25
f9="$(open_form Form9)"
xl_fill "$f9" 120 120 145 21 "Vlastní hodnota"
xl_fill "$f9" 304 120 121 21 "15"
xl_fill "$f9" 136 232 121 21 "100"
xl_fill "$f9" 136 264 121 21 "10"
shot "$f9" form9-containers-step2.png
xl_click "$f9" 120 328 75 25
f3="$(open_form Form3)"

xl_step "economic balance and its message box"
xl_click "$f3" 208 184 161 25
f7="$(open_form Form7)"
xl_fill "$f7" 216 80 177 21 "Náklady na sběrné nádoby"
xl_fill "$f7" 216 128 121 21 "10"
xl_fill "$f7" 216 168 121 21 "500"
xl_fill "$f7" 216 224 121 21 "2"
xl_fill "$f7" 216 264 121 21 "20000"
shot "$f7" form7-economy.png
xl_click "$f7" 384 304 75 25
box="$(xl_wait_caption "$XL_BOX_CAPTION")" || xl_fail "no message box"
shot "$box" message-box.png
xl_key "$box" Return
xl_wait_gone "$box" || xl_fail "the message box stayed"
xl_click "$f7" 16 304 75 25
f3="$(open_form Form3)"

xl_step "the main window with its results"
shot "$f3" form3-main.png

xl_step "O programu a metodice, opened by F1"
xl_key "$f3" F1
method="$(xl_wait_caption "O programu a metodice" 10000)" || xl_fail "F1 did not open the method window"
shot "$method" method-window.png
xl_key "$method" Escape
xl_wait_gone "$method" || xl_fail "Esc did not close the method window"
xl_click "$f3" 32 352 75 25
xl_wait_kelvora_exit 10000 || xl_fail "the program did not end after Konec"

xl_step "the main window at twice the scale"
XL_APP_ENV=(QT_SCALE_FACTOR=2)
xl_start_kelvora "$program" cs_CZ.UTF-8
f3="$(open_form Form3)"
shot "$f3" form3-main-2x.png
xl_key "$f3" alt+F4
xl_wait_kelvora_exit 10000 || xl_fail "the program did not end on Alt+F4"
xl_log "screenshots in $out"
