#!/usr/bin/env bash
# A monkey test of the real program: random clicks, keys, typed and pasted
# texts in whatever window or dialog is in front (file dialogs, the print
# dialog and message boxes included), in a private X server with a window
# manager, on the AddressSanitizer and UBSan build. The program is started
# again whenever it ends. At the end it reports the starts, the actions,
# the dialogs seen, the crashes (a signal, a sanitizer report, an exit code
# other than 0) and the hangs (the program's main thread out of its event
# loop for KELVORA_MONKEY_HANG seconds). Not part of the test suite.
#   bash scripts/monkey.sh [--davka-okno] [MINUTES]     (default 10)
# --davka-okno drives the batch window instead, with the region table
# (tests/batch/make_region.py) loaded: random cell edits, tab switches, and
# the open, save and report dialogs answered with paths of the work folder.
# KELVORA_MONKEY_BUILD moves the build, KELVORA_MONKEY_SEED repeats a run.
#
# Random keys in a file dialog delete and overwrite files: Delete removes
# the selected entry, folders with their contents. So the program, and the
# window manager whose menus the clicks reach, run as user 65534 in a
# sandbox where everything but the work folder is read-only
# (scripts/sandbox.sh); without it the monkey does not run at all.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mode=desktop
if [[ "${1:-}" == --davka-okno ]]; then
  mode=batch
  shift
fi
minutes="${1:-10}"
build="${KELVORA_MONKEY_BUILD:-$root/build/monkey}"
# The batch window does its long work in the background, so a main thread
# away from its events for more than a second is a hang there.
if [[ "$mode" == batch ]]; then hang_limit="${KELVORA_MONKEY_HANG:-2}"; else hang_limit="${KELVORA_MONKEY_HANG:-30}"; fi
seed="${KELVORA_MONKEY_SEED:-$$}"
RANDOM=$seed

bash "$root/scripts/deps.sh" xvfb xdotool openbox x11-utils bubblewrap
source "$root/scripts/sandbox.sh"
if ! kelvora_sandbox_check; then
  echo "monkey: no sandbox, so no monkey: random input would have the caller's rights on every file." >&2
  exit 1
fi
target=kelvora
[[ $mode == batch ]] && target=kelvora-davka-okno
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKELVORA_SANITIZE=ON \
  -DKELVORA_BUILD_TESTS=OFF -DKELVORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"${KELVORA_JOBS:-8}" --target "$target" >/dev/null
program="$(find "$build" -name "$target" -type f -perm -u+x -print -quit)"
[[ -n "$program" ]] || { echo "monkey: $target was not built in $build" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/kelvora-monkey.XXXXXX")"
mkdir -p "$work/home" "$work/runtime" "$work/files" "$work/asan"
chmod 700 "$work/runtime"
# The batch window's table, made once outside the work folder, which the
# monkey may empty; each start gets a fresh copy.
pristine=""
answers=()
if [[ $mode == batch ]]; then
  pristine="$(mktemp -d "${TMPDIR:-/tmp}/kelvora-monkey-table.XXXXXX")"
  python3 "$root/tests/batch/make_region.py" "$pristine/kraj.csv"
  # What the dialogs are answered with: tables to open and files to write,
  # a missing file, a folder, a name without extension. All of them are
  # inside the work folder.
  answers=("$work/files/kraj.csv" "$work/files/kraj.xlsx" "$work/files/vysledky.xlsx" "$work/files/vysledky.csv"
    "$work/files/zprava.pdf" "$work/files/vzor.xlsx" "$work/files/vzor.csv" "$work/files/slozka/tabulka.csv"
    "$work/files/chybi.csv" "$work/files/slozka" "$work/files/bez-pripony" "$work/files/graf.png" "$work/files/graf.svg")
fi
xvfb_pid=""
wm_pid=""
app_pid=""     # the subshell whose bwrap runs the program
program_pid="" # the program itself, as the host numbers it
cleanup() {
  [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  [[ -n "$pristine" ]] && rm -rf "$pristine"
  return 0
}
trap cleanup EXIT

# Xvfb picks a free display itself and says which on the descriptor given.
mkfifo "$work/display"
exec {display_fd}<>"$work/display"
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 -u "$display_fd" display_number || { echo "monkey: Xvfb did not start" >&2; exit 1; }
exec {display_fd}>&-
export DISPLAY=":$display_number"
# The window manager in the sandbox too: its menus (a terminal among them)
# are within reach of the clicks.
HOME="$work/home" kelvora_sandbox "$work" openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
sleep 1

export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" LC_ALL=cs_CZ.UTF-8 LANG=cs_CZ.UTF-8
locale -a 2>/dev/null | grep -qi '^cs_CZ.utf8$' || export LC_ALL=C.UTF-8 LANG=C.UTF-8
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:log_path=$work/asan/report"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$work/asan/report"

starts=0 actions=0 crashes=0 hangs=0 normal_ends=0
declare -A dialogs=() seen_windows=()
run_log="$work/run.log"
: >"$run_log"

# The program's windows. The X server is the monkey's own and the window
# manager shows none, so every visible window is the program's (its
# _NET_WM_PID is the sandbox's number, which the host does not know).
program_windows() { xdotool search --onlyvisible --name . 2>/dev/null; }

start_program() {
  starts=$((starts + 1))
  local args=()
  if [[ $mode == batch ]]; then
    cp -f "$pristine/kraj.csv" "$work/files/kraj.csv"
    args=("$work/files/kraj.csv")
  fi
  # The subshell is bwrap's parent: when it is killed, the program dies too.
  (cd "$work/files" && kelvora_sandbox "$work" "$program" "${args[@]}" >"$work/kelvora-$starts.log" 2>&1) &
  app_pid=$!
  program_pid=""
  # Its window, once mapped (a sanitizer build starts slowly).
  for _ in $(seq 1 100); do
    [[ -z "$program_pid" ]] && program_pid="$(kelvora_sandbox_program_pid "$app_pid" "$program")"
    [[ -n "$program_pid" ]] && program_windows >/dev/null && return 0
    sleep 0.1
  done
}

# Where the main thread is: in a wait of the event loop (poll, ppoll,
# select, pselect6, epoll_wait, epoll_pwait), or anywhere else.
in_event_wait() {
  local call
  [[ -z "$program_pid" ]] && program_pid="$(kelvora_sandbox_program_pid "$app_pid" "$program")"
  [[ -z "$program_pid" ]] && return 0
  call="$(cut -d' ' -f1 "/proc/$program_pid/task/$program_pid/syscall" 2>/dev/null || echo gone)"
  case "$call" in 7 | 271 | 23 | 270 | 232 | 281 | gone) return 0 ;; *) return 1 ;; esac
}
last_wait=$SECONDS

ended() {
  local status=0
  wait "$app_pid" || status=$?
  local reports
  reports="$(ls "$work/asan" | wc -l)"
  if [[ $status -ne 0 || $reports -gt 0 ]]; then
    crashes=$((crashes + 1))
    echo "monkey: start $starts ended with status $status after action $actions" | tee -a "$run_log"
    [[ $reports -gt 0 ]] && { cat "$work/asan"/* >>"$run_log"; mkdir -p "$work/crash-$starts"; mv "$work/asan"/* "$work/crash-$starts/"; }
    tail -n 30 "$work/kelvora-$starts.log" >>"$run_log"
  else
    normal_ends=$((normal_ends + 1))
  fi
  app_pid=""
  program_pid=""
}

texts=("12" "-5" "3,75" "1E5" "0" "abc" "2147483648" "\$FF" "Horní Ves" "Žďár nad Sázavou" " " "1,2,3" "99999999999")
keys=(Return Escape Tab shift+Tab space BackSpace Delete Up Down Left Right Home End
  ctrl+s ctrl+shift+s ctrl+p ctrl+z ctrl+a ctrl+c ctrl+v F1 alt+F4 Menu alt+k)

note_dialogs() {
  local id name
  for id in $(program_windows); do
    # Each dialog once, however long it stays open; X reuses no id within a start.
    [[ -n "${seen_windows[$starts.$id]:-}" ]] && continue
    seen_windows[$starts.$id]=1
    name="$(xdotool getwindowname "$id" 2>/dev/null || true)"
    case "$name" in
      *Uložit* | *Save* | *ložit* | *Otevřít*) dialogs[file]=$((${dialogs[file]:-0} + 1)) ;;
      *Tisk* | *Print*) dialogs[print]=$((${dialogs[print]:-0} + 1)) ;;
      Kelvora | Kelvora*dávka*) dialogs[box]=$((${dialogs[box]:-0} + 1)) ;;
    esac
  done
}

# The batch window's own moves: a cell edited (a click into the table,
# then a typed text), a tab switched, a dialog opened; a file dialog in
# front is mostly answered with one of the work folder's paths.
batch_keys=(ctrl+Tab ctrl+shift+Tab alt+t alt+s alt+g alt+p alt+o F2 ctrl+o ctrl+s ctrl+e ctrl+shift+e ctrl+r ctrl+z ctrl+y)
batch_texts=("0" "12" "-5" "3,75" "1,2,3" "1E-310" "1E400" "BRKO" "BRO" "vypocet" "Horní Ves" "500011" "varianta A" "")
batch_action() {
  local win="$1" x="$2" y="$3" w="$4" h="$5" name
  name="$(xdotool getwindowname "$win" 2>/dev/null || true)"
  case "$name" in
    *Otevřít* | *Uložit*)
      if ((RANDOM % 10 < 7)); then
        # The name field has the focus when the dialog opens.
        xdotool key --clearmodifiers ctrl+a
        xdotool type --delay 5 -- "${answers[RANDOM % ${#answers[@]}]}"
        xdotool key --clearmodifiers Return
        return 0
      fi ;;
  esac
  case $((RANDOM % 6)) in
    0 | 1)
      # A cell of the table (the window's upper part), typed over.
      xdotool mousemove "$((x + 20 + RANDOM % (w > 40 ? w - 40 : 1)))" "$((y + h / 6 + RANDOM % (h / 2 > 0 ? h / 2 : 1)))" click 1
      xdotool type --delay 5 -- "${batch_texts[RANDOM % ${#batch_texts[@]}]}"
      if ((RANDOM % 4)); then xdotool key --clearmodifiers Return; else xdotool key --clearmodifiers Tab; fi ;;
    2 | 3)
      xdotool key --clearmodifiers "${batch_keys[RANDOM % ${#batch_keys[@]}]}" ;;
    *)
      return 1 ;;
  esac
}

one_action() {
  local win geometry x y w h
  win="$(xdotool getactivewindow 2>/dev/null || true)"
  [[ -z "$win" ]] && win="$(program_windows | tail -n 1 || true)"
  [[ -z "$win" ]] && return 0
  geometry="$(xdotool getwindowgeometry --shell "$win" 2>/dev/null || true)"
  eval "$(echo "$geometry" | grep -E '^(X|Y|WIDTH|HEIGHT)=')" 2>/dev/null || return 0
  x=${X:-0} y=${Y:-0} w=${WIDTH:-1} h=${HEIGHT:-1}
  if [[ $mode == batch ]] && batch_action "$win" "$x" "$y" "$w" "$h"; then
    actions=$((actions + 1))
    return 0
  fi
  case $((RANDOM % 10)) in
    0 | 1 | 2 | 3)
      xdotool mousemove "$((x + RANDOM % w))" "$((y + RANDOM % h))" click 1 ;;
    4)
      xdotool mousemove "$((x + RANDOM % w))" "$((y + RANDOM % h))" click 3 ;;
    5 | 6)
      xdotool key --clearmodifiers "${keys[RANDOM % ${#keys[@]}]}" ;;
    7 | 8)
      xdotool type --delay 5 -- "${texts[RANDOM % ${#texts[@]}]}" ;;
    9)
      # A long text through the clipboard, pasted into what has the focus.
      if command -v xclip >/dev/null; then
        yes 'žluťoučký kůň 12,5 ' | head -c $((RANDOM * 4)) | timeout 2 xclip -selection clipboard -i 2>/dev/null || true
        xdotool key --clearmodifiers ctrl+v
      else
        xdotool type --delay 1 "$(printf 'x%.0s' $(seq 1 200))"
      fi ;;
  esac
  actions=$((actions + 1))
}

echo "monkey: $target as user $kelvora_sandbox_uid in the sandbox, display $DISPLAY, seed $seed, $minutes minutes, work folder $work"
end=$((SECONDS + minutes * 60))
while ((SECONDS < end)); do
  if [[ -z "$app_pid" ]]; then
    start_program
    last_wait=$SECONDS
  fi
  if ! kill -0 "$app_pid" 2>/dev/null; then
    ended
    continue
  fi
  one_action
  if ((actions % 5 == 0)); then note_dialogs; fi
  # Let the program take its events; a hang is a main thread that stays
  # out of the event loop's wait.
  for _ in 1 2 3; do
    sleep 0.05
    if in_event_wait; then last_wait=$SECONDS; break; fi
  done
  if ((SECONDS - last_wait >= hang_limit)); then
    hangs=$((hangs + 1))
    echo "monkey: start $starts hung after action $actions (out of its event loop for ${hang_limit}s)" | tee -a "$run_log"
    cat "/proc/$program_pid/task/$program_pid/stack" 2>/dev/null >>"$run_log" || true
    [[ -n "$program_pid" ]] && kill -ABRT "$program_pid" 2>/dev/null || true
    sleep 2
    kill -KILL "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    rm -f "$work/asan"/*
    app_pid=""
    program_pid=""
  fi
done
if [[ -n "$app_pid" ]] && kill -0 "$app_pid" 2>/dev/null; then
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
fi

echo "monkey: $minutes minutes, seed $seed"
echo "monkey: starts $starts, actions $actions, normal ends $normal_ends"
echo "monkey: dialogs opened (looked for every 5 actions): file ${dialogs[file]:-0}, print ${dialogs[print]:-0}, boxes ${dialogs[box]:-0}"
echo "monkey: crashes $crashes, hangs $hangs"
[[ -s "$run_log" ]] && { echo "monkey: details in $run_log"; trap - EXIT; cleanup; exit 1; }
# The sandbox's user owns what the program left there.
rm -rf "$work"
