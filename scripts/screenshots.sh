#!/usr/bin/env bash
# Takes screenshots of the nine windows, one message box and one error box of
# the real program, run in a private X server (Xvfb) with a window manager
# (openbox) that frames the windows as a desktop does, under a Czech locale
# and driven by X input events with typical figures, into
# docs/screenshots/*.png, with the window "O programu a metodice"; then the
# main window once more at twice the scale (form3-main-2x.png). Last, both
# programs whole on two screens, each picture the whole screen: 1920x1080 at
# twice the scale and 1366x768 at the plain scale, the main window, a module
# window and the batch window with a table opened
# (screen-{main,module,batch}-{1920x1080-2x,1366x768}.png); every window's
# outer frame must lie inside the screen. Then one comparison of scenarios
# on the small region against a chosen baseline: the batch window's Souhrn
# and Rozdíly tabs and the report's Souhrn page (batch-souhrn.png,
# batch-rozdily.png, batch-report-souhrn.png).
# Before a picture is taken, every figure typed is read back from its field,
# and every result the run produces is read back from the results log; the
# pictures replace the earlier ones only when all of them match.
#
# Usage: scripts/screenshots.sh [path/to/kelvora [path/to/kelvora-davka-okno]]
#   Without a path, the programs are built in build/release first; the batch
#   window's program is looked for beside kelvora when not given.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh" imagemagick openbox xclip

if [ $# -ge 1 ]; then
  program="$(realpath "$1")"
  batch_program="$(realpath "${2:-$(dirname "$program")/kelvora-davka-okno}")"
else
  cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DKELVORA_BUILD_TESTS=OFF -DKELVORA_BUILD_BENCH=OFF >/dev/null
  cmake --build "$root/build/release" --target kelvora kelvora-davka kelvora-davka-okno -j"$(nproc)"
  program="$root/build/release/kelvora"
  batch_program="$root/build/release/kelvora-davka-okno"
fi
[ -x "$batch_program" ] || { echo "screenshots: no batch window program at $batch_program" >&2; exit 1; }

# shellcheck source=tests/e2e/xlib.sh
source "$root/tests/e2e/xlib.sh"

XL_SCREEN=1600x1200x24
xl_install_traps
xl_make_tmp
xl_start_xvfb
xl_czech_keymap
xl_start_wm
xl_start_kelvora "$program" cs_CZ.UTF-8

town="Žďár nad Sázavou"
results=()
# The result lines a step adds to the log, each behind the municipality's
# name; the log must then hold all of the run's results, in order.
logged() {
  local line
  for line in "$@"; do results+=("$town: $line"); done
  xl_expect_log "${results[@]}"
}

# Sets the fields and reads each back: FORM CONTROL TEXT [CONTROL TEXT ...]
fill() { xl_set_all "$@"; xl_expect_all "$@"; }

xl_step "main window"
xl_move_to Form3
fill Form3 obec "$town"

xl_step "BRKO input with a figure that does not convert, then the intermediate results"
xl_open Form1
fill Form1 pocetobyvatel 1000 c abc p 400
xl_press Form1 calculate
box="$(xl_wait_box)"
xl_shot "$box" error-box.png
xl_close_box "$box"
xl_expect_stays Form1
fill Form1 c 600
xl_expect_all Form1 pocetobyvatel 1000 p 400
xl_tick Form1 CheckBox1               # "Zobrazit mezivýpočty"
xl_shot "$(xl_win Form1)" form1-brko.png
xl_press Form1 calculate
# Only a ticked box leads to the intermediate results.
xl_move_to Form2
xl_expect_all Form2 vysledek 143,84 vysledekkg 143,84 biotun 18,889 biovyteznost 13,222 objem 37
xl_shot "$(xl_win Form2)" form2-brko-intermediate.png
xl_press Form2 Button2                # "Pokračovat k výpočtu"
xl_move_to Form3
logged "Množství BRKO je 18,889tun, což je 37m3."

xl_step "BRO in two steps"
xl_open Form4
fill Form4 zahrady 2 parky 0,75 hriste 0,5 louky 3 pastviny 1,5 ostploch 0,25 drevo 3 zelen 0,2 osthm 1
xl_shot "$(xl_win Form4)" form4-bro-step1.png
xl_press Form4 Button1                # "Další"
xl_move_to Form8
fill Form8 zahrady2 10 parky2 12,5 hriste2 20 louky2 10 pastviny2 5 ostpl2 8
xl_shot "$(xl_win Form8)" form8-bro-step2.png
xl_press Form8 Button2                # "Počítat"
xl_move_to Form3
# 2 × 10 + 0,75 × 12,5 + 0,5 × 20 + 3 × 10 + 1,5 × 5 + 0,25 × 8 + 3 + 0,2 + 1
logged "Množství BRO je: 83,075 tun."

xl_step "advisor with the longest recommendation"
xl_open Form5
fill Form5 ComboBox1 "BRO ze zahrad"
xl_shot "$(xl_win Form5)" form5-advisor.png
fill Form5 ComboBox1 "BRO z obce"
xl_shot "$(xl_win Form5)" form5-advisor-bro-z-obce.png
xl_press Form5 Button2                # "Zpět"
xl_move_to Form3

xl_step "containers: an own container volume, then an own number of pickups"
xl_open Form6
xl_tick Form6 CheckBox1               # "Kontejner (VOK)"
xl_tick Form6 CheckBox2               # "Sběrná nádoba"
fill Form6 ComboBox1 "Vlastní objem" Edit1 20
xl_expect Form6 ComboBox2 120
xl_shot "$(xl_win Form6)" form6-containers-step1.png
xl_press Form6 Button1                # "Pokračovat"
xl_move_to Form9
fill Form9 ComboBox1 "Vlastní hodnota" Edit1 15 Edit3 100 Edit4 10
xl_expect Form9 ComboBox2 52
xl_shot "$(xl_win Form9)" form9-containers-step2.png
xl_press Form9 Button1                # "Počítat"
xl_move_to Form3
# 100 / 15 / 0,35 / 20 = 0,95..., and 10 / 52 / 0,3 × 1000 / 120 = 5,34...
logged "Počet kontejnerů za dané období bude: 1" "Počet sběrných nádob za dané období bude: 6"

xl_step "economic balance and its message box"
xl_open Form7
fill Form7 ComboBox1 "Náklady na sběrné nádoby" Edit1 10 Edit2 500 Edit5 2 Edit6 20000
xl_shot "$(xl_win Form7)" form7-economy.png
xl_press Form7 Button1                # "Počítat"
box="$(xl_wait_box)"
xl_expect_box "$box" "Ekonomická rozvaha je: 45000 a byla uložena do výsledků."
xl_shot "$box" message-box.png
xl_close_box "$box"
xl_expect_stays Form7
xl_press Form7 Button2                # "Zpět"
xl_move_to Form3
# The box above was the summary of this result: no other box comes with a
# logged cost.
logged "Ekonomická rozvaha nákladů na sběrné nádoby je: 45000."

xl_step "the main window with its results"
xl_shot "$(xl_win Form3)" form3-main.png

xl_step "O programu a metodice, opened by F1"
xl_key "$(xl_win Form3)" F1
method="$(xl_wait_caption "O programu a metodice" 10000)" || xl_fail "F1 did not open the method window"
xl_shot "$method" method-window.png
xl_key "$method" Escape
xl_wait_gone "$method" || xl_fail "Esc did not close the method window"
xl_press Form3 Button6                # "Konec"
xl_wait_kelvora_exit 10000 || xl_fail "the program did not end after Konec"

xl_step "the main window at twice the scale"
XL_APP_ENV=(QT_SCALE_FACTOR=2)
xl_start_kelvora "$program" cs_CZ.UTF-8
# At twice the scale the frame is not the designed one.
f3="$(xl_wait_caption "${XL_CAPTION[Form3]}" 10000)" || xl_fail "the main window did not appear at twice the scale"
xl_shot "$f3" form3-main-2x.png
xl_key "$f3" alt+F4
xl_wait_kelvora_exit 10000 || xl_fail "the program did not end on Alt+F4"

# ------------------------------------------------------------ whole screens
# A fresh X server of the screen's size with its window manager.
new_screen() {
  local pid
  for pid in "$XL_WM_PID" "$XL_XVFB_PID"; do
    [ -n "$pid" ] && { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
  done
  XL_WM_PID="" XL_XVFB_PID=""
  XL_SCREEN="$1x24"
  xl_start_xvfb
  xl_start_wm
}

# Fails unless the window's outer frame lies inside the screen WIDTHxHEIGHT.
expect_inside() {
  local id="$1" screen="$2" what="$3" frame x y w h deadline
  deadline=$(( $(xl_now_ms) + 5000 ))
  while :; do
    frame="$(xl_frame "$id")"
    if [ "$frame" != unframed ]; then
      read -r x y w h <<<"$frame"
      if [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $(( x + w )) -le "${screen%x*}" ] && [ $(( y + h )) -le "${screen#*x}" ]; then
        xl_log "$what: frame $frame inside $screen"
        return 0
      fi
    fi
    [ "$(xl_now_ms)" -lt "$deadline" ] || xl_fail "$what: frame $frame is not inside the $screen screen"
    sleep 0.05
  done
}

# The batch window's program with a table given on its command line, in the
# same fresh environment as the desktop program.
start_batch_window() {
  local scale="$1" table="$2"
  (
    cd "$XL_TMP/home" &&
    exec env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$XL_TMP/home" XDG_RUNTIME_DIR="$XL_TMP/runtime" \
      XDG_CONFIG_HOME="$XL_TMP/config" XDG_CACHE_HOME="$XL_TMP/cache" XDG_DATA_HOME="$XL_TMP/data" \
      DISPLAY="$XL_DISPLAY" QT_QPA_PLATFORM=xcb LANG=cs_CZ.UTF-8 LC_ALL=cs_CZ.UTF-8 QT_SCALE_FACTOR="$scale" \
      "$batch_program" "$table"
  ) >"$XL_TMP/batch.log" 2>&1 &
  XL_APP_PID=$!
}

table="$XL_TMP/home/obce.csv"
cp "$root/tests/batch/fixtures/obce.csv" "$table"
for scene in "1920x1080 2 1920x1080-2x" "1366x768 1 1366x768"; do
  read -r screen scale tag <<<"$scene"
  xl_step "both programs on a $screen screen at scale $scale"
  new_screen "$screen"
  XL_APP_ENV=(QT_SCALE_FACTOR="$scale")
  xl_start_kelvora "$program" cs_CZ.UTF-8
  f3="$(xl_wait_caption "${XL_CAPTION[Form3]}" 10000)" || xl_fail "no main window on $screen"
  expect_inside "$f3" "$screen" "the main window"
  xl_shot root "screen-main-$tag.png"
  # From the first launcher three Tabs on: "Ekonomická rozvaha".
  xl_key "$f3" Tab Tab Tab Return
  f7="$(xl_wait_caption "${XL_CAPTION[Form7]}" 10000)" || xl_fail "no economic balance on $screen"
  expect_inside "$f7" "$screen" "the economic balance"
  xl_shot root "screen-module-$tag.png"
  xl_key "$f7" Escape
  xl_wait_gone "$f7" || xl_fail "Esc did not leave the economic balance"
  f3="$(xl_wait_caption "${XL_CAPTION[Form3]}" 10000)" || xl_fail "the main window did not come back"
  xl_key "$f3" alt+F4
  xl_wait_kelvora_exit 10000 || xl_fail "the program did not end on Alt+F4"

  start_batch_window "$scale" "$table"
  batch="$(xl_wait_caption "Kelvora – hromadný výpočet" 15000)" || xl_fail "no batch window on $screen"
  expect_inside "$batch" "$screen" "the batch window"
  # The table is read and computed behind the window.
  sleep 2
  xl_shot root "screen-batch-$tag.png"
  xl_key "$batch" ctrl+q
  xl_wait_kelvora_exit 10000 || xl_fail "the batch window did not end on Ctrl+Q"
done

# ------------------------------------------------------- one comparison
# The small region of two scenarios beside "výchozí", compared with
# "varianta A" as the planner picks it: the Souhrn tab with its pairs and
# notes, the per-municipality differences, and the report's Souhrn page
# with the same baseline from the command line.
xl_step "the batch window's comparison against varianta A"
new_screen 1600x1200
XL_APP_ENV=(QT_SCALE_FACTOR=1)
compare_table="$XL_TMP/home/srovnani.csv"
cp "$root/tests/batch/fixtures/srovnani.csv" "$compare_table"
start_batch_window 1 "$compare_table"
batch="$(xl_wait_caption "Kelvora – hromadný výpočet" 15000)" || xl_fail "no batch window for the comparison"
sleep 2
xl_key "$batch" alt+h                 # "Souhrn"
sleep 0.5
# The picker lists the scenarios in the table's order: výchozí, varianta A,
# varianta B; one step down is varianta A.
xl_key "$batch" alt+v Down
sleep 1
xl_shot "$batch" batch-souhrn.png
xl_key "$batch" alt+r                 # "Rozdíly"
sleep 1
xl_shot "$batch" batch-rozdily.png
# Souhrn read back as a planner copies it (after the pictures, whose status
# bar would say what was copied): against varianta A, výchozí's paired
# difference 2 652,827 − 2 491,687 t.
xl_key "$batch" alt+h
sleep 0.5
souhrn="$(xl_copy alt+v Tab ctrl+a ctrl+c)"
grep -q "rozdíl výchozí proti „varianta A“" <<<"$souhrn" || xl_fail "Souhrn is not against varianta A: $souhrn"
grep -q "+161,14" <<<"$souhrn" || xl_fail "Souhrn lacks výchozí's paired difference: $souhrn"
xl_key "$batch" ctrl+q
xl_wait_kelvora_exit 10000 || xl_fail "the batch window did not end on Ctrl+Q"

davka="$(dirname "$batch_program")/kelvora-davka"
[ -x "$davka" ] || xl_fail "no kelvora-davka beside $batch_program"
status=0
# The table holds a row with an error on purpose: the exit code is then 1.
( cd "$XL_TMP/home" && env QT_QPA_PLATFORM=offscreen LANG=cs_CZ.UTF-8 LC_ALL=cs_CZ.UTF-8 \
    "$davka" "$compare_table" -o "$XL_TMP/srovnani.pdf" --vychozi "varianta A" --nazev "Srovnání variant okresu" \
    --zpracovatel "Krajský úřad" --bez-obci ) >"$XL_TMP/davka.log" 2>&1 || status=$?
[ "$status" -le 1 ] && [ -s "$XL_TMP/srovnani.pdf" ] || { cat "$XL_TMP/davka.log" >&2; xl_fail "the comparison's report was not written"; }
report_text="$(pdftotext -layout "$XL_TMP/srovnani.pdf" -)"
grep -q "Souhrn po scénářích" <<<"$report_text" || xl_fail "the report has no Souhrn"
# The page whose text holds the Souhrn's heading.
page="$(python3 - "$XL_TMP/srovnani.pdf" <<'PY'
import subprocess, sys
text = subprocess.run(["pdftotext", "-layout", sys.argv[1], "-"], capture_output=True, text=True).stdout
pages = text.split("\f")
print(next(i + 1 for i, p in enumerate(pages) if "Souhrn po scénářích" in p))
PY
)"
mkdir -p "$XL_TMP/shots"
pdftoppm -png -r 80 -f "$page" -l "$page" -singlefile "$XL_TMP/srovnani.pdf" "$XL_TMP/shots/batch-report-souhrn"

xl_keep_shots "$root/docs/screenshots"
