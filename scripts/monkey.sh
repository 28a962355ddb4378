#!/usr/bin/env bash
# A monkey test of the real program: random clicks, keys, typed and pasted
# texts in whatever window or dialog is in front (file dialogs, the print
# dialog and message boxes included), in a private X server with a window
# manager, on the AddressSanitizer and UBSan build. The program is started
# again whenever it ends. At the end it reports the starts, the actions,
# the dialogs seen, the crashes (a signal, a sanitizer report, an exit code
# other than 0) and the hangs (the program's main thread out of its event
# loop for KELVORA_MONKEY_HANG seconds). Not part of the test suite.
#   bash scripts/monkey.sh [MINUTES]     (default 10)
# KELVORA_MONKEY_BUILD moves the build, KELVORA_MONKEY_SEED repeats a run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
minutes="${1:-10}"
build="${KELVORA_MONKEY_BUILD:-$root/build/monkey}"
hang_limit="${KELVORA_MONKEY_HANG:-30}"
seed="${KELVORA_MONKEY_SEED:-$$}"
RANDOM=$seed

bash "$root/scripts/deps.sh" xvfb xdotool openbox x11-utils
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKELVORA_SANITIZE=ON \
  -DKELVORA_BUILD_TESTS=OFF -DKELVORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"${KELVORA_JOBS:-8}" --target kelvora >/dev/null
program="$build/kelvora"

work="$(mktemp -d "${TMPDIR:-/tmp}/kelvora-monkey.XXXXXX")"
mkdir -p "$work/home" "$work/runtime" "$work/files" "$work/asan"
chmod 700 "$work/runtime"
xvfb_pid=""
wm_pid=""
app_pid=""
cleanup() {
  [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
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
HOME="$work/home" openbox >"$work/openbox.log" 2>&1 &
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

start_program() {
  starts=$((starts + 1))
  (cd "$work/files" && exec "$program" >"$work/kelvora-$starts.log" 2>&1) &
  app_pid=$!
  # Its window, once mapped (a sanitizer build starts slowly).
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --pid "$app_pid" --name . >/dev/null 2>&1 && return 0
    sleep 0.1
  done
}

# Where the main thread is: in a wait of the event loop (poll, ppoll,
# select, pselect6, epoll_wait, epoll_pwait), or anywhere else.
in_event_wait() {
  local call
  call="$(cut -d' ' -f1 "/proc/$app_pid/task/$app_pid/syscall" 2>/dev/null || echo gone)"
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
}

texts=("12" "-5" "3,75" "1E5" "0" "abc" "2147483648" "\$FF" "Horní Ves" "Žďár nad Sázavou" " " "1,2,3" "99999999999")
keys=(Return Escape Tab shift+Tab space BackSpace Delete Up Down Left Right Home End
  ctrl+s ctrl+shift+s ctrl+p ctrl+z ctrl+a ctrl+c ctrl+v F1 alt+F4 Menu alt+k)

note_dialogs() {
  local id name
  for id in $(xdotool search --onlyvisible --pid "$app_pid" --name . 2>/dev/null); do
    # Each dialog once, however long it stays open; X reuses no id within a start.
    [[ -n "${seen_windows[$starts.$id]:-}" ]] && continue
    seen_windows[$starts.$id]=1
    name="$(xdotool getwindowname "$id" 2>/dev/null || true)"
    case "$name" in
      *Uložit* | *Save* | *ložit*) dialogs[file]=$((${dialogs[file]:-0} + 1)) ;;
      *Tisk* | *Print*) dialogs[print]=$((${dialogs[print]:-0} + 1)) ;;
      Kelvora) dialogs[box]=$((${dialogs[box]:-0} + 1)) ;;
    esac
  done
}

one_action() {
  local win geometry x y w h
  win="$(xdotool getactivewindow 2>/dev/null || true)"
  [[ -z "$win" ]] && win="$(xdotool search --onlyvisible --pid "$app_pid" --name . 2>/dev/null | tail -n 1 || true)"
  [[ -z "$win" ]] && return 0
  geometry="$(xdotool getwindowgeometry --shell "$win" 2>/dev/null || true)"
  eval "$(echo "$geometry" | grep -E '^(X|Y|WIDTH|HEIGHT)=')" 2>/dev/null || return 0
  x=${X:-0} y=${Y:-0} w=${WIDTH:-1} h=${HEIGHT:-1}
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

echo "monkey: display $DISPLAY, seed $seed, $minutes minutes, work folder $work"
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
    cat "/proc/$app_pid/task/$app_pid/stack" 2>/dev/null >>"$run_log" || true
    kill -ABRT "$app_pid" 2>/dev/null || true
    sleep 2
    kill -KILL "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    rm -f "$work/asan"/*
    app_pid=""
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
rm -rf "$work"
