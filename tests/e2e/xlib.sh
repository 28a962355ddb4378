# shellcheck shell=bash
# Helpers for driving the real Kelvora program in a private X server, only by
# X input events, as a user would. Sourced by tests/e2e/run_e2e.sh and
# scripts/screenshots.sh.
#
# There is no window manager, so a window's X position is the one the program
# gave it, its client area starts at its top-left corner, and a control's
# screen position is the window's position plus the control's designed
# position in the window.

XL_TMP=""          # scratch folder: HOME, XDG folders, logs
XL_DISPLAY=""      # the display Xvfb chose, ":0" ...
XL_XVFB_PID=""
XL_WM_PID=""       # the window manager, when a run starts one
XL_SCREEN="${XL_SCREEN:-1280x1024x24}"
XL_APP_ENV=()      # more NAME=value settings for the program
XL_APP_PID=""
XL_STEP="start"    # what is being done, for the failure message
XL_TYPE_DELAY=25   # ms between typed characters
XL_LIB_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# The nine windows: caption, and designed frame "left top width height".
# Three captions are shared by two windows each; the frame tells them apart.
declare -A XL_CAPTION=(
  [Form3]="Modelování faktorů pro Kelvora"
  [Form2]="Modelování faktorů pro Kelvora"
  [Form1]="Logistika pro Kelvora"
  [Form4]="Výpočet množství BRO"
  [Form5]="Návrh systému sběru biomasy"
  [Form6]="Výpočet počtu nádob"
  [Form7]="Výpočet ekonomické rozvahy"
  [Form8]="Výpočet množství BRO"
  [Form9]="Výpočet počtu nádob"
)
declare -A XL_FRAME=(
  [Form3]="252 174 761 428"
  [Form2]="295 243 705 266"
  [Form1]="402 295 467 238"
  [Form4]="318 234 624 312"
  [Form5]="396 226 554 375"
  [Form6]="395 222 486 400"
  [Form7]="397 220 482 374"
  [Form8]="340 144 607 341"
  [Form9]="396 225 486 410"
)
# The caption of every message box and error box.
XL_BOX_CAPTION="Kelvora"

xl_log() { echo "e2e: $*"; }

xl_step() {
  XL_STEP="$*"
  xl_log "step: $*"
}

xl_fail() {
  echo "e2e: FAILED at step \"$XL_STEP\": $*" >&2
  if [ -n "$XL_DISPLAY" ]; then
    echo "e2e: windows in view:" >&2
    xl_visible_windows | sed 's/^/e2e:   /' >&2
  fi
  if [ -n "$XL_TMP" ] && [ -s "$XL_TMP/kelvora.log" ]; then
    echo "e2e: program output:" >&2
    sed 's/^/e2e:   /' "$XL_TMP/kelvora.log" | tail -n 40 >&2
  fi
  exit 1
}

# Seconds since the epoch with a fraction, without forking date each time.
xl_now_ms() {
  local t=$EPOCHREALTIME
  echo $(( ${t%.*} * 1000 + 10#${t#*.} / 1000 ))
}

# ---------------------------------------------------------------- lifetime

xl_make_tmp() {
  XL_TMP="$(mktemp -d "${TMPDIR:-/tmp}/kelvora-e2e.XXXXXX")"
  mkdir -p "$XL_TMP/home" "$XL_TMP/runtime" "$XL_TMP/config" "$XL_TMP/cache" "$XL_TMP/data" "$XL_TMP/out"
  chmod 700 "$XL_TMP/runtime"
}

# Ends every process this script started and removes the scratch folder
# (kept when XL_KEEP_TMP=1). Runs from the EXIT trap, also after a failure.
xl_cleanup() {
  local pid
  for pid in "$XL_APP_PID" "$XL_WM_PID" "$XL_XVFB_PID"; do
    [ -n "$pid" ] || continue
    if kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      local i
      for i in $(seq 1 30); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
  done
  XL_APP_PID=""
  XL_WM_PID=""
  XL_XVFB_PID=""
  if [ -n "$XL_TMP" ] && [ "${XL_KEEP_TMP:-0}" != 1 ]; then
    rm -rf "$XL_TMP"
  fi
}

xl_install_traps() {
  trap 'xl_cleanup' EXIT
  # A signal ends the script through exit, so the EXIT trap runs once.
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
}

# Starts Xvfb on a display it picks itself (-displayfd): the server writes
# the display's number once it accepts connections, so no two runs can
# take the same display and nothing needs to be scanned or retried.
xl_start_xvfb() {
  local numfile="$XL_TMP/xvfb.display" deadline n
  : >"$numfile"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 "$XL_SCREEN" -noreset 3>"$numfile" >"$XL_TMP/xvfb.log" 2>&1 &
  XL_XVFB_PID=$!
  deadline=$(( $(xl_now_ms) + 15000 ))
  # The number is complete once its line has ended.
  until [ "$(tail -c 1 "$numfile" | od -An -c | tr -d ' ')" = '\n' ]; do
    kill -0 "$XL_XVFB_PID" 2>/dev/null || { cat "$XL_TMP/xvfb.log" >&2; XL_XVFB_PID=""; xl_fail "Xvfb did not start"; }
    [ "$(xl_now_ms)" -lt "$deadline" ] || xl_fail "Xvfb named no display within 15 s"
    sleep 0.02
  done
  n="$(tr -dc 0-9 <"$numfile")"
  XL_DISPLAY=":$n"
  export DISPLAY="$XL_DISPLAY"
  xl_log "Xvfb pid $XL_XVFB_PID on display $XL_DISPLAY"
}

# Gives the Czech letters keys of their own in the X server's keymap, lower
# case on the first level and capitals on the second, so that xdotool types
# them as it types ASCII. Without them xdotool remaps a spare key for each
# such letter for an instant, and a program that has not yet seen the
# remapping by the time the key arrives drops the letter or takes another.
# Taken are keys the keymap declares without symbols, then keys of
# multimedia functions (XF86...) that nothing here presses.
xl_czech_keymap() {
  local -a keys=() syms=(aacute ccaron dcaron eacute ecaron iacute ncaron oacute rcaron scaron tcaron uacute uring yacute zcaron)
  local map="$XL_TMP/keymap.xkb" name
  xkbcomp -xkb "$XL_DISPLAY" "$map" 2>/dev/null || xl_fail "could not read the X keymap"
  local -A bound=() spare=()
  for name in $(sed -n 's/^ *key <\([A-Z0-9]*\)> *{.*/\1/p' "$map"); do bound[$name]=1; done
  for name in $(sed -n 's/^ *key <\(I[0-9]*\)> *{ *\[ *XF86[A-Za-z0-9_]* *\] *};.*/\1/p' "$map"); do spare[$name]=1; done
  local -a declared=()
  mapfile -t declared < <(sed -n '/^xkb_keycodes/,/^};/s/^ *<\(I[0-9]*\)> *= *[0-9]*;.*/\1/p' "$map")
  for name in "${declared[@]}"; do
    if [ ${#keys[@]} -lt ${#syms[@]} ] && [ -z "${bound[$name]:-}" ]; then keys+=("$name"); fi
  done
  for name in "${declared[@]}"; do
    if [ ${#keys[@]} -lt ${#syms[@]} ] && [ -n "${spare[$name]:-}" ]; then keys+=("$name"); fi
  done
  [ ${#keys[@]} -eq ${#syms[@]} ] || xl_fail "the X keymap has only ${#keys[@]} keys to spare"
  local i lines=""
  for i in "${!syms[@]}"; do
    lines+="    key <${keys[$i]}> { [ ${syms[$i]}, ${syms[$i]^} ] };"$'\n'
  done
  local taken="key <($(IFS='|'; echo "${keys[*]}"))>"
  awk -v lines="$lines" -v taken="$taken" '
    /^xkb_symbols/ { s = 1 }
    s && $0 ~ taken { next }
    s && /^};/ { printf "%s", lines; s = 0 }
    { print }' "$map" >"$map.new"
  xkbcomp -w 0 "$map.new" "$XL_DISPLAY" 2>/dev/null || xl_fail "could not load the keymap with Czech letters"
}

# Starts openbox, a plain window manager that frames windows, on the display
# and waits until it manages the screen.
xl_start_wm() {
  command -v openbox >/dev/null || xl_fail "openbox is missing (bash scripts/deps.sh)"
  HOME="$XL_TMP/home" XDG_CONFIG_HOME="$XL_TMP/config" openbox --sm-disable >"$XL_TMP/wm.log" 2>&1 &
  XL_WM_PID=$!
  local deadline=$(( $(xl_now_ms) + 10000 ))
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    [ "$(xl_now_ms)" -lt "$deadline" ] || xl_fail "openbox did not start"
    sleep 0.05
  done
  xl_log "openbox pid $XL_WM_PID"
}

# Starts the program as a new user would: a Czech locale, a fresh home and
# XDG folders, no desktop environment (so Qt uses its own file dialog), no
# session bus. Sanitizer settings of the caller are passed through.
xl_start_kelvora() {
  local program="$1" locale="${2:-cs_CZ.UTF-8}"
  [ -x "$program" ] || xl_fail "not an executable: $program"
  local -a pass=()
  local v
  for v in ASAN_OPTIONS UBSAN_OPTIONS; do
    [ -n "${!v:-}" ] && pass+=("$v=${!v}")
  done
  if [ -n "${ASAN_OPTIONS:-}${LSAN_OPTIONS:-}" ]; then
    pass+=("LSAN_OPTIONS=$(xl_lsan_options)")
  fi
  (
    cd "$XL_TMP/home" &&
    exec env -i \
      PATH=/usr/local/bin:/usr/bin:/bin \
      HOME="$XL_TMP/home" \
      XDG_RUNTIME_DIR="$XL_TMP/runtime" \
      XDG_CONFIG_HOME="$XL_TMP/config" \
      XDG_CACHE_HOME="$XL_TMP/cache" \
      XDG_DATA_HOME="$XL_TMP/data" \
      DISPLAY="$XL_DISPLAY" \
      QT_QPA_PLATFORM=xcb \
      LANG="$locale" LC_ALL="$locale" \
      "${pass[@]}" "${XL_APP_ENV[@]}" \
      "$program"
  ) >"$XL_TMP/kelvora.log" 2>&1 &
  XL_APP_PID=$!
  xl_log "kelvora pid $XL_APP_PID under $locale"
}

# The caller's LSAN_OPTIONS with its suppressions file merged with ours: the
# X and D-Bus client libraries that a real display loads keep a few blocks
# until exit.
xl_lsan_options() {
  local merged="$XL_TMP/lsan.supp" opts="${LSAN_OPTIONS:-}" kept="" part file=""
  local -a parts
  IFS=: read -r -a parts <<<"$opts"
  for part in "${parts[@]}"; do
    case "$part" in
      suppressions=*) file="${part#suppressions=}" ;;
      "") ;;
      *) kept="${kept:+$kept:}$part" ;;
    esac
  done
  { [ -n "$file" ] && [ -r "$file" ] && cat "$file"; cat "$XL_LIB_DIR/lsan.supp"; } >"$merged"
  echo "${kept:+$kept:}suppressions=$merged"
}

# Whether the program runs as our child; of one that is not (started by
# another program on our behalf) the end is seen, its exit code is not.
XL_APP_CHILD=1

# Waits (bounded) for the program to end by itself; sets XL_APP_STATUS (0
# for a program that is not our child).
xl_wait_kelvora_exit() {
  local timeout_ms="${1:-10000}" deadline
  deadline=$(( $(xl_now_ms) + timeout_ms ))
  while kill -0 "$XL_APP_PID" 2>/dev/null; do
    [ "$(xl_now_ms)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
  XL_APP_STATUS=0
  if [ "$XL_APP_CHILD" = 1 ]; then
    wait "$XL_APP_PID" || XL_APP_STATUS=$?
  fi
  XL_APP_PID=""
  return 0
}

xl_kelvora_alive() { [ -n "$XL_APP_PID" ] && kill -0 "$XL_APP_PID" 2>/dev/null; }

# ---------------------------------------------------------------- windows

# "id x y width height name" of every window in view.
xl_visible_windows() {
  local id root
  root=$(( $(xwininfo -root | sed -n "s/.*Window id: \(0x[0-9a-f]*\).*/\1/p") ))
  for id in $(xdotool search --onlyvisible --name "" 2>/dev/null); do
    [ "$id" -eq "$root" ] && continue
    local X Y WIDTH HEIGHT WINDOW SCREEN
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
    echo "$id $X $Y $WIDTH $HEIGHT $(xdotool getwindowname "$id" 2>/dev/null)"
  done
}

# Prints the id of the window in view whose caption is exactly caption and,
# when a frame "left top width height" is given, whose frame is exactly that.
xl_find() {
  local caption="$1" frame="${2:-}" id
  for id in $(xdotool search --onlyvisible --name "^$(xl_regex_quote "$caption")\$" 2>/dev/null); do
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$caption" ] || continue
    if [ -n "$frame" ]; then
      local X Y WIDTH HEIGHT WINDOW SCREEN
      eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
      [ "$X $Y $WIDTH $HEIGHT" = "$frame" ] || continue
    fi
    echo "$id"
    return 0
  done
  return 1
}

xl_regex_quote() { printf '%s' "$1" | sed 's/[][\.*^$(){}?+|/]/\\&/g'; }

# Waits until the window is in view at its designed frame; prints its id.
xl_wait_form() {
  local form="$1" timeout_ms="${2:-10000}" deadline id
  deadline=$(( $(xl_now_ms) + timeout_ms ))
  while :; do
    id="$(xl_find "${XL_CAPTION[$form]}" "${XL_FRAME[$form]}")" && { echo "$id"; return 0; }
    [ "$(xl_now_ms)" -lt "$deadline" ] || return 1
    xl_kelvora_alive || return 1
    sleep 0.05
  done
}

# Waits until a window with this exact caption is in view; prints its id.
xl_wait_caption() {
  local caption="$1" timeout_ms="${2:-10000}" deadline id
  deadline=$(( $(xl_now_ms) + timeout_ms ))
  while :; do
    id="$(xl_find "$caption")" && { echo "$id"; return 0; }
    [ "$(xl_now_ms)" -lt "$deadline" ] || return 1
    xl_kelvora_alive || return 1
    sleep 0.05
  done
}

# Waits until a window in view has appeared beside the one form that was in
# view (a popup menu has no caption); prints its id.
xl_wait_popup() {
  local timeout_ms="${1:-5000}" deadline id
  deadline=$(( $(xl_now_ms) + timeout_ms ))
  while :; do
    if [ "$(xl_visible_windows | wc -l)" -ge 2 ]; then
      for id in $(xdotool search --onlyvisible --name "" 2>/dev/null); do
        [ -z "$(xdotool getwindowname "$id" 2>/dev/null)" ] && xl_viewable "$id" && { echo "$id"; return 0; }
      done
    fi
    [ "$(xl_now_ms)" -lt "$deadline" ] || return 1
    xl_kelvora_alive || return 1
    sleep 0.05
  done
}

xl_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# Waits until the window is out of view (unmapped or destroyed).
xl_wait_gone() {
  local id="$1" timeout_ms="${2:-10000}" deadline
  deadline=$(( $(xl_now_ms) + timeout_ms ))
  while xl_viewable "$id"; do
    [ "$(xl_now_ms)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# Waits until the window has the keyboard focus, so that typed keys reach it;
# with XL_GIVE_FOCUS set, gives it the focus first, as a window manager's
# click-to-focus would where no window manager runs.
XL_GIVE_FOCUS=""
xl_wait_focus() {
  local id="$1" timeout_ms="${2:-5000}" deadline
  deadline=$(( $(xl_now_ms) + timeout_ms ))
  while [ "$(xdotool getwindowfocus 2>/dev/null)" != "$id" ]; do
    [ "$(xl_now_ms)" -lt "$deadline" ] || return 1
    [ -z "$XL_GIVE_FOCUS" ] || xdotool windowfocus "$id" 2>/dev/null || true
    sleep 0.05
  done
}

# Checks that exactly the given windows (form names) are in view, each at
# its designed frame, and nothing else (no box, no dialog).
xl_expect_only() {
  local form count expected=$#
  for form in "$@"; do
    xl_find "${XL_CAPTION[$form]}" "${XL_FRAME[$form]}" >/dev/null ||
      xl_fail "$form (\"${XL_CAPTION[$form]}\" at ${XL_FRAME[$form]}) is not in view"
  done
  count=$(xl_visible_windows | wc -l)
  [ "$count" -eq "$expected" ] || xl_fail "expected only $* in view, found $count windows"
}

# Moves on from one window to another and checks that the new one, alone,
# is in view at its designed frame; prints its id. Navigation shows one
# window and hides the other within one handler.
#   xl_move_to FORM [TIMEOUT_MS]
xl_move_to() {
  local form="$1" timeout_ms="${2:-10000}" id deadline
  id="$(xl_wait_form "$form" "$timeout_ms")" || xl_fail "$form (\"${XL_CAPTION[$form]}\") did not appear at ${XL_FRAME[$form]}"
  deadline=$(( $(xl_now_ms) + 5000 ))
  while [ "$(xl_visible_windows | wc -l)" -ne 1 ] && [ "$(xl_now_ms)" -lt "$deadline" ]; do sleep 0.05; done
  xl_expect_only "$form"
  echo "$id"
}

# After a box was answered, the handler has finished once the box is gone;
# a short settle lets a (wrong) move of the window show up before the check.
xl_expect_stays() {
  sleep 0.3
  xl_expect_only "$1"
}

# ---------------------------------------------------------------- input

# The window's top-left corner on the screen, as "x y".
xl_origin() {
  # xwininfo's absolute corner is the client area's, with or without a
  # window manager's frame around it (xdotool's is off by the frame).
  local info x y
  info="$(xwininfo -id "$1" 2>/dev/null)" || xl_fail "window $1 is gone"
  x="$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")"
  y="$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")"
  echo "$x $y"
}

# Clicks the middle of a control: window id, then the control's designed
# left, top, width, height in the window's client area.
xl_click() {
  local id="$1" left="$2" top="$3" width="$4" height="$5"
  local ox oy
  read -r ox oy <<<"$(xl_origin "$id")"
  xdotool mousemove --sync $((ox + left + width / 2)) $((oy + top + height / 2)) click 1
}

# Clicks a check box on its box, near the left edge (a click in the middle of
# a check box wider than its text misses it).
xl_click_check() {
  local id="$1" left="$2" top="$3" height="$5"
  local ox oy
  read -r ox oy <<<"$(xl_origin "$id")"
  xdotool mousemove --sync $((ox + left + 6)) $((oy + top + height / 2)) click 1
}

# Focuses an edit field (or a list's text) by a click, selects its text and
# types the new text over it. With no window manager, a closed box leaves the
# keyboard focus nowhere; the click on the field brings it back, as for a user.
xl_fill() {
  local id="$1" left="$2" top="$3" width="$4" height="$5" text="$6"
  # A list's text: click its text part, not its arrow button.
  local ox oy
  read -r ox oy <<<"$(xl_origin "$id")"
  xdotool mousemove --sync $((ox + left + width / 3)) $((oy + top + height / 2)) click 1
  xl_wait_focus "$id" || xl_fail "window $id did not take the keyboard focus"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay "$XL_TYPE_DELAY" -- "$text"
}

# Presses a key in the focused window of id (waits for its focus first).
xl_key() {
  local id="$1"
  shift
  xl_wait_focus "$id" || xl_fail "window $id has no keyboard focus"
  xdotool key --clearmodifiers "$@"
}

# Waits for a message or error box, then answers it with Return; prints
# nothing, fails when no box comes or it does not go.
xl_answer_box() {
  local key="${1:-Return}" box
  box="$(xl_wait_caption "$XL_BOX_CAPTION" 10000)" || xl_fail "no box \"$XL_BOX_CAPTION\" appeared"
  XL_LAST_BOX="$box"
  xl_key "$box" "$key"
  xl_wait_gone "$box" 5000 || xl_fail "the box did not close on $key"
}

# Saves a PNG of one window.
xl_shot() {
  local id="$1" file="$2"
  import -display "$XL_DISPLAY" -window "$id" "$file" || xl_fail "screenshot $file failed"
  xl_log "screenshot $file"
}
