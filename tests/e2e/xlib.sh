# shellcheck shell=bash
# The one driver of the real Kelvora program in a private X server, only by X
# input events, as a user would: it clicks a control by its name at its
# designed place (forms.sh), types, presses keys, waits for windows, their
# captions, frames and focus, and reads back what a field or the log shows
# (through the clipboard, as a user's Ctrl+C would). Sourced by the
# end-to-end runs (tests/e2e/run_*.sh), scripts/screenshots.sh and the
# Windows screenshots (scripts/windows/screenshots.sh); xlib_wine.sh adapts
# it to Wine.
#
# Without a window manager a window's X position is the one the program gave
# it, and its client area starts at its top-left corner; with one
# (xl_start_wm), the designed frame is the outer frame, caption and borders
# included. Either way a control's screen position is the client area's
# corner plus the control's designed position.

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

# The windows, their controls and where they lie.
# shellcheck source=tests/e2e/forms.sh
source "$XL_LIB_DIR/forms.sh"
# Form name -> X window id, for the windows in view; xl_move_to and
# xl_wait_form note them, the input helpers click by them.
declare -A XL_WIN=()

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

# A window's frame on the screen, "x y width height": without a window
# manager the X window's own; with one, the client area grown by the frame
# extents that the window manager announces ("unframed" until it has).
xl_frame() {
  local id="$1"
  if [ -z "$XL_WM_PID" ]; then
    local X Y WIDTH HEIGHT WINDOW SCREEN
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || return 1
    echo "$X $Y $WIDTH $HEIGHT"
    return 0
  fi
  local info x y w h l r t b
  info="$(xwininfo -id "$id" 2>/dev/null)" || return 1
  x="$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")"
  y="$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")"
  w="$(sed -n 's/^ *Width: *//p' <<<"$info")"
  h="$(sed -n 's/^ *Height: *//p' <<<"$info")"
  read -r l r t b <<<"$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ',')"
  [ -n "$b" ] || { echo "unframed"; return 0; }
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# The ids of the windows a user could see: under a window manager the
# windows it manages, else every top-level window.
xl_window_ids() {
  if [ -n "$XL_WM_PID" ]; then
    xprop -root _NET_CLIENT_LIST 2>/dev/null | sed -n 's/.*# //p' | tr ',' '\n' | while read -r id; do
      [ -n "$id" ] && xl_viewable "$id" && echo $(( id ))
    done
  else
    xdotool search --onlyvisible --name "" 2>/dev/null
  fi
}

# "id x y width height name" of every window in view. The 1 x 1 helper
# windows that some programs (Wine) keep mapped are no windows a user sees.
xl_visible_windows() {
  local id root frame
  root=$(( $(xwininfo -root | sed -n "s/.*Window id: \(0x[0-9a-f]*\).*/\1/p") ))
  for id in $(xl_window_ids); do
    [ "$id" -eq "$root" ] && continue
    frame="$(xl_frame "$id")" || continue
    local x y w h
    read -r x y w h <<<"$frame"
    [ "$frame" = unframed ] || { [ "$w" -gt 1 ] && [ "$h" -gt 1 ]; } || continue
    echo "$id $frame $(xdotool getwindowname "$id" 2>/dev/null)"
  done
}

# Prints the id of the window in view whose caption is exactly caption and,
# when a frame "left top width height" is given, whose frame is exactly that.
xl_find() {
  local caption="$1" frame="${2:-}" id
  for id in $(xdotool search --onlyvisible --name "^$(xl_regex_quote "$caption")\$" 2>/dev/null); do
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$caption" ] || continue
    if [ -n "$frame" ] && [ "$(xl_frame "$id")" != "$frame" ]; then continue; fi
    echo "$id"
    return 0
  done
  return 1
}

xl_regex_quote() { printf '%s' "$1" | sed 's/[][\.*^$(){}?+|/]/\\&/g'; }

# Waits until the window is in view at its designed frame (a window manager
# frames and places a window a moment after it appears); notes and prints
# its id.
xl_wait_form() {
  local form="$1" timeout_ms="${2:-10000}" deadline id
  deadline=$(( $(xl_now_ms) + timeout_ms ))
  while :; do
    id="$(xl_find "${XL_CAPTION[$form]}" "${XL_FRAME[$form]}")" && { XL_WIN[$form]="$id"; echo "$id"; return 0; }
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
# is in view at its designed frame; notes its id for the input helpers.
# Navigation shows one window and hides the other within one handler.
#   xl_move_to FORM [TIMEOUT_MS]
xl_move_to() {
  local form="$1" timeout_ms="${2:-10000}" deadline
  xl_wait_form "$form" "$timeout_ms" >/dev/null ||
    xl_fail "$form (\"${XL_CAPTION[$form]}\") did not appear at ${XL_FRAME[$form]}"
  deadline=$(( $(xl_now_ms) + 5000 ))
  while [ "$(xl_visible_windows | wc -l)" -ne 1 ] && [ "$(xl_now_ms)" -lt "$deadline" ]; do sleep 0.05; done
  xl_expect_only "$form"
}

# Opens a module window with its launcher on the main window.
xl_open() {
  local form="$1" timeout_ms="${2:-10000}"
  xl_press Form3 "${XL_LAUNCHER[$form]}"
  xl_move_to "$form" "$timeout_ms"
}

# After a box was answered, the handler has finished once the box is gone;
# a short settle lets a (wrong) move of the window show up before the check.
xl_expect_stays() {
  sleep 0.3
  xl_expect_only "$1"
}

# The X window id of a form in view.
xl_win() {
  [ -n "${XL_WIN[$1]:-}" ] || xl_fail "$1 has not been in view"
  echo "${XL_WIN[$1]}"
}

# ---------------------------------------------------------------- input

# The client area's top-left corner of a window on the screen, as "x y".
xl_origin() {
  # xwininfo's absolute corner is the client area's, with or without a
  # window manager's frame around it (xdotool's is off by the frame).
  local info x y
  info="$(xwininfo -id "$1" 2>/dev/null)" || xl_fail "window $1 is gone"
  x="$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")"
  y="$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")"
  echo "$x $y"
}

# Moves the pointer to a point of a control and clicks: FORM CONTROL, and
# the point as fractions of the control's width (or a distance in pixels
# from its left edge, "+N") and height.
xl_click_in() {
  local form="$1" control="$2" at_x="$3" id left top width height ox oy x
  local place="${XL_CONTROL[$form.$control]:-}"
  [ -n "$place" ] || xl_fail "no control $form.$control in forms.sh"
  read -r left top width height <<<"$place"
  id="$(xl_win "$form")"
  [ -z "$XL_GIVE_FOCUS" ] || xl_wait_focus "$id" || xl_fail "$form did not take the keyboard focus"
  read -r ox oy <<<"$(xl_origin "$id")"
  case "$at_x" in
    +*) x=$(( left + ${at_x#+} )) ;;
    *) x=$(( left + width / at_x )) ;;
  esac
  xdotool mousemove --sync $(( ox + x )) $(( oy + top + height / 2 )) click 1
}

# Clicks a button (or anything) in its middle.
xl_press() { xl_click_in "$1" "$2" 2; }

# Clicks a check box on its box, near the left edge (a click in the middle of
# a check box wider than its text misses it).
xl_tick() { xl_click_in "$1" "$2" +6; }

# Types text into the focused window; xlib_wine.sh types the Czech letters
# its own way.
xl_type() { xdotool type --delay "$XL_TYPE_DELAY" -- "$1"; }

# Focuses an edit field (or a list's text, left of its arrow button) by a
# click and selects its text. With no window manager, a closed box leaves the
# keyboard focus nowhere; the click on the field brings it back, as for a
# user.
xl_focus_field() {
  xl_click_in "$1" "$2" 3
  xl_wait_focus "$(xl_win "$1")" || xl_fail "$1 did not take the keyboard focus"
  xdotool key --clearmodifiers ctrl+a
}

# Types the new text over an edit field's (or a list's) text.
#   xl_set FORM CONTROL TEXT
xl_set() {
  xl_focus_field "$1" "$2"
  xl_type "$3"
}

# Sets several fields of one window: xl_set_all FORM CONTROL TEXT [CONTROL TEXT ...]
xl_set_all() {
  local form="$1"
  shift
  while [ $# -ge 2 ]; do
    xl_set "$form" "$1" "$2"
    shift 2
  done
}

# Presses keys in the focused window of id (waits for its focus first).
xl_key() {
  local id="$1"
  shift
  xl_wait_focus "$id" || xl_fail "window $id has no keyboard focus"
  xdotool key --clearmodifiers "$@"
}

# ---------------------------------------------------------------- reading back
# What a field or the log shows is read as a user's Ctrl+C would copy it,
# from the X clipboard (xclip). Before each copy the clipboard gets a text
# of ours, so a copy that did not happen is never taken for an empty field.

XL_NO_COPY="(nothing was copied)"

# Runs the keys that copy, then prints the clipboard's text.
xl_copy() {
  command -v xclip >/dev/null || xl_fail "xclip is missing (bash scripts/deps.sh xclip)"
  printf '%s' "$XL_NO_COPY" | xclip -selection clipboard -i >/dev/null 2>&1
  xdotool key --clearmodifiers "$@"
  local deadline text
  deadline=$(( $(xl_now_ms) + 3000 ))
  while :; do
    text="$(xclip -selection clipboard -o 2>/dev/null)" || text="$XL_NO_COPY"
    [ "$text" != "$XL_NO_COPY" ] && break
    [ "$(xl_now_ms)" -lt "$deadline" ] || break
    sleep 0.05
  done
  printf '%s\n' "$text"
}

# Prints the text of an edit field (or a list's text) as it shows it, and
# leaves the field as typing would (its cursor at the end, nothing
# selected).
xl_read() {
  xl_focus_field "$1" "$2"
  xl_copy ctrl+c
  xdotool key --clearmodifiers End
}

# Fails unless the field shows this text.
#   xl_expect FORM CONTROL TEXT
xl_expect() {
  local shown
  shown="$(xl_read "$1" "$2")"
  [ "$shown" = "$3" ] || xl_fail "$1.$2 shows \"$shown\", not \"$3\""
}

# Checks each field's text: xl_expect_all FORM CONTROL TEXT [CONTROL TEXT ...]
xl_expect_all() {
  local form="$1"
  shift
  while [ $# -ge 2 ]; do
    xl_expect "$form" "$1" "$2"
    shift 2
  done
}

# Fails unless the results log (Memo1 of the main window) holds exactly
# these lines.
#   xl_expect_log LINE ...
xl_expect_log() {
  local shown expected
  xl_click_in Form3 Memo1 2
  xl_wait_focus "$(xl_win Form3)" || xl_fail "Form3 did not take the keyboard focus"
  shown="$(xl_copy ctrl+a ctrl+c | tr -d '\r')"
  # Nothing left selected, and the cursor where it stands out least.
  xdotool key --clearmodifiers ctrl+Home
  if [ $# -gt 0 ]; then expected="$(printf '%s\n' "$@")"; else expected=""; fi
  [ "$shown" != "$XL_NO_COPY" ] || shown=""
  [ "$shown" = "$expected" ] || {
    printf 'e2e: expected log:\n%s\ne2e: log:\n%s\n' "$expected" "$shown" >&2
    xl_fail "the results log is not the expected one"
  }
}

# ---------------------------------------------------------------- boxes

# Waits for a message or error box and prints its id.
xl_wait_box() {
  local box
  box="$(xl_wait_caption "$XL_BOX_CAPTION" 10000)" || xl_fail "no box \"$XL_BOX_CAPTION\" appeared"
  echo "$box"
}

# The text of a box as Ctrl+C copies it; Qt's boxes copy it only on
# Windows (xlib_wine.sh), so elsewhere this says so and returns 2.
xl_box_text() { return 2; }

# Fails unless the box shows this text, where a box's text can be read.
xl_expect_box() {
  local box="$1" text="$2" shown status=0
  shown="$(xl_box_text "$box")" || status=$?
  [ "$status" -eq 2 ] && return 0
  [ "$status" -eq 0 ] && [ "$shown" = "$text" ] || xl_fail "the box shows \"$shown\", not \"$text\""
}

# Answers a box with a key (Return) and waits until it is gone.
xl_close_box() {
  local box="$1" key="${2:-Return}"
  xl_key "$box" "$key"
  xl_wait_gone "$box" 5000 || xl_fail "the box did not close on $key"
}

# Waits for a message or error box (with its text, where it can be read),
# then answers it with Return.
#   xl_answer_box [TEXT]
xl_answer_box() {
  local box
  box="$(xl_wait_box)"
  [ $# -eq 0 ] || xl_expect_box "$box" "$1"
  xl_close_box "$box"
}

# ---------------------------------------------------------------- pictures
# Pictures are taken into a scratch folder and reach their destination only
# together, once every check of the run has passed (xl_keep_shots).

# Saves a PNG of a window; with a window manager, with its frame.
xl_shot() {
  local id="$1" name="$2"
  mkdir -p "$XL_TMP/shots"
  # Painting follows the input asynchronously, and a window manager frames
  # a window a moment after it appears: let the window settle first.
  sleep 0.6
  local -a frame=()
  [ -z "$XL_WM_PID" ] || frame=(-frame)
  import -display "$XL_DISPLAY" -window "$id" "${frame[@]}" "$XL_TMP/shots/$name" || xl_fail "screenshot $name failed"
  xl_log "screenshot $name"
}

# Copies the pictures taken into a folder.
xl_keep_shots() {
  local dest="$1" f
  mkdir -p "$dest"
  for f in "$XL_TMP/shots"/*.png; do
    cp "$f" "$dest/"
    xl_log "saved $dest/$(basename "$f")"
  done
}
