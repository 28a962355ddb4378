# shellcheck shell=bash
# The helpers of xlib.sh for kelvora.exe under Wine, in the same kind of
# private X server without a window manager. Sourced after xlib.sh; only what
# Wine does differently is defined again here:
# - Without a window manager nobody draws a caption: the X window of a
#   program window is its client area alone, the caption's height below the
#   frame the program placed. xw_learn_caption measures that height on the
#   first window and moves every designed frame by it, so the checks of
#   xlib.sh stay those of the designed frames.
# - Wine leaves the X keyboard focus where it is when a window comes up or
#   is clicked; the helpers give it to the window (XL_GIVE_FOCUS), as a
#   window manager's click-to-focus would, before they type or click.
# - xdotool types a character missing from the keymap by remapping a spare
#   key for an instant, a change Wine does not follow (every such character
#   comes out as the first one). The Czech letters therefore get keys of
#   their own before Wine starts, and xl_type presses them by name.
# - Qt's boxes copy their text on Ctrl+C on Windows: xl_box_text reads it.
#
# The caller sets WINEPREFIX to a prefix of its own.

XW_CAPTION=""
XL_GIVE_FOCUS=1

# "WIDTHxHEIGHT": the program runs in a Wine desktop of that size, one X
# window in which Wine draws the windows' frames and captions itself, as
# Windows does (for screenshots; see xw_learn_desktop_frame).
XW_DESKTOP=""
XW_CLIENT_DX=0
XW_CLIENT_DY=0

# Czech letter -> "keysym" or "shift+keysym" of the key it is on.
declare -A XW_KEY=()

# Gives the Czech letters keys of their own (xl_czech_keymap) and notes
# which key each letter is on. Must run before Wine starts: Wine reads the
# keymap once.
xw_czech_keymap() {
  xl_czech_keymap
  local sym letter
  local -A letters=([aacute]=á [ccaron]=č [dcaron]=ď [eacute]=é [ecaron]=ě [iacute]=í [ncaron]=ň
                    [oacute]=ó [rcaron]=ř [scaron]=š [tcaron]=ť [uacute]=ú [uring]=ů [yacute]=ý [zcaron]=ž)
  for sym in "${!letters[@]}"; do
    letter="${letters[$sym]}"
    XW_KEY[$letter]="$sym"
    XW_KEY[${letter^}]="shift+$sym"
  done
}

# Types text into the focused window: plain characters through xdotool type,
# Czech letters through their own keys.
xl_type() {
  local text="$1" run="" ch i
  for (( i = 0; i < ${#text}; i++ )); do
    ch="${text:i:1}"
    if [ -n "${XW_KEY[$ch]:-}" ]; then
      if [ -n "$run" ]; then xdotool type --delay "$XL_TYPE_DELAY" -- "$run"; fi
      run=""
      xdotool key --clearmodifiers "${XW_KEY[$ch]}"
      sleep 0.025
    else
      [ "$(printf '%s' "$ch" | LC_ALL=C wc -c)" -eq 1 ] || xl_fail "no key for \"$ch\""
      run+="$ch"
    fi
  done
  if [ -n "$run" ]; then xdotool type --delay "$XL_TYPE_DELAY" -- "$run"; fi
}

# Starts the program under Wine as a new user would: a Czech locale, a fresh
# home, the given prefix. The program is kelvora.exe, or a shortcut (.lnk)
# that Wine's start opens as the Start menu would. The working folder is
# XW_WORKDIR (the folder the save dialog opens in), else the scratch home.
xl_start_kelvora() {
  local program="$1" locale="${2:-cs_CZ.UTF-8}"
  [ -e "$program" ] || xl_fail "no such program: $program"
  [ -n "${WINEPREFIX:-}" ] || xl_fail "WINEPREFIX is not set"
  local -a command=(wine "$program")
  XL_APP_CHILD=1
  case "$program" in
    *.lnk) command=(wine start /unix "$program") XL_APP_CHILD=0 ;;
  esac
  if [ -n "$XW_DESKTOP" ]; then
    command=(wine explorer "/desktop=Kelvora,$XW_DESKTOP" "$program")
  fi
  (
    cd "${XW_WORKDIR:-$XL_TMP/home}" &&
    exec env -i \
      PATH=/usr/local/bin:/usr/bin:/bin \
      HOME="${XW_HOME:-$HOME}" \
      WINEPREFIX="$WINEPREFIX" \
      WINEDEBUG=-all \
      WINEDLLOVERRIDES="mscoree,mshtml=" \
      DISPLAY="$XL_DISPLAY" \
      LANG="$locale" LC_ALL="$locale" \
      "${XL_APP_ENV[@]}" \
      "${command[@]}"
  ) >"$XL_TMP/kelvora.log" 2>&1 &
  XL_APP_PID=$!
  if [ "$XL_APP_CHILD" = 0 ]; then
    # start hands the shortcut to the shell and returns; the program it
    # started is the kelvora.exe of our prefix.
    local deadline=$(( $(xl_now_ms) + 20000 ))
    until XL_APP_PID="$(xw_program_pid kelvora.exe)"; do
      [ "$(xl_now_ms)" -lt "$deadline" ] || xl_fail "the shortcut started no kelvora.exe"
      sleep 0.1
    done
  fi
  xl_log "kelvora under Wine, pid $XL_APP_PID, $locale: $program"
}

# The Unix pid of a Windows program of this name running in our prefix.
xw_program_pid() {
  local name="$1" pid
  for pid in $(pgrep -f -- "$name"); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -qi -- "$name\$" || continue
    echo "$pid"
    return 0
  done
  return 1
}

# Ends what Wine still runs in the prefix, then what xlib.sh started.
xw_cleanup() {
  if [ -n "${WINEPREFIX:-}" ]; then
    wineserver -k 2>/dev/null || true
  fi
  xl_cleanup
}

xw_install_traps() {
  xl_install_traps
  trap 'xw_cleanup' EXIT
}

# The text of a box, from what Ctrl+C copies of it: the caption, the text
# and the buttons, each block ended by a line of dashes.
xl_box_text() {
  local box="$1" copied
  xl_wait_focus "$box" || xl_fail "the box did not take the keyboard focus"
  copied="$(xl_copy ctrl+c | tr -d '\r')"
  [ "$copied" != "$XL_NO_COPY" ] || return 1
  awk '/^-+$/ { n++; next } n == 2' <<<"$copied"
}

# Waits for the first window (form) at its designed place, learns the
# caption's height from it and moves every designed frame down by it; prints
# the window's id.
xw_learn_caption() {
  local form="$1" left top width height id
  read -r left top width height <<<"${XL_FRAME[$form]}"
  id="$(xl_wait_caption "${XL_CAPTION[$form]}" 20000)" || xl_fail "$form (\"${XL_CAPTION[$form]}\") did not appear"
  local X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$id")"
  XW_CAPTION=$(( Y - top ))
  [ "$X" -eq "$left" ] && [ "$WIDTH" -eq "$width" ] && [ "$XW_CAPTION" -ge 10 ] && [ "$XW_CAPTION" -le 60 ] &&
    [ $(( HEIGHT + XW_CAPTION )) -eq "$height" ] ||
    xl_fail "$form's client area is ${WIDTH}x$HEIGHT at $X,$Y: not inside its designed frame ${XL_FRAME[$form]} below a caption"
  local f
  for f in "${!XL_FRAME[@]}"; do
    read -r left top width height <<<"${XL_FRAME[$f]}"
    XL_FRAME[$f]="$left $(( top + XW_CAPTION )) $width $(( height - XW_CAPTION ))"
  done
  xl_log "Wine's caption is $XW_CAPTION px high"
  echo "$id"
}

# Waits for Wine's own file dialog (it has no caption under a Czech locale,
# "Uložit jako" or "Save As" elsewhere); prints its id.
xw_wait_file_dialog() {
  local timeout_ms="${1:-15000}" deadline id x y w h name
  deadline=$(( $(xl_now_ms) + timeout_ms ))
  while :; do
    while read -r id x y w h name; do
      case "$name" in ""|"Uložit jako"|"Save As") ;; *) continue ;; esac
      if [ "$w" -ge 300 ] && [ "$h" -ge 200 ]; then echo "$id"; return 0; fi
    done < <(xl_visible_windows)
    [ "$(xl_now_ms)" -lt "$deadline" ] || return 1
    xl_kelvora_alive || return 1
    sleep 0.1
  done
}

# ---------------------------------------------------------------- Wine desktop
# In a Wine desktop a window's X window holds its whole frame as Wine draws
# it: borders, caption and client area. xw_learn_desktop_frame measures the
# frame on the first window; the designed frames then become the frames
# Wine draws, and xl_origin the client area's corner inside one.

# The colour of a pixel of a screenshot, as "srgb(r,g,b)".
xw_pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:- 2>/dev/null; }

xw_learn_desktop_frame() {
  local form="$1" left top width height id
  read -r left top width height <<<"${XL_FRAME[$form]}"
  id="$(xl_wait_caption "${XL_CAPTION[$form]}" 30000)" || xl_fail "$form (\"${XL_CAPTION[$form]}\") did not appear"
  sleep 1
  local x y w h border
  read -r x y w h <<<"$(xw_geometry "$id")"
  # Wine's borders lie around the designed frame, whose top the caption
  # starts at.
  border=$(( (w - width) / 2 ))
  [ "$border" -ge 0 ] && [ "$border" -le 10 ] && [ "$x" -eq $(( left - border )) ] && [ "$y" -eq "$top" ] &&
    [ "$h" -eq $(( height + border )) ] ||
    xl_fail "$form's frame in the Wine desktop is ${w}x$h at $x,$y: not around its designed frame ${XL_FRAME[$form]}"
  # The client area begins below the caption: the first row, down the
  # frame's left inside edge, in the colour of the client area's bottom
  # left corner.
  local shot="$XL_TMP/frame.png" inside row
  import -display "$XL_DISPLAY" -window root -crop "${w}x$h+$x+$y" +repage "$shot"
  inside="$(xw_pixel "$shot" "$border" $(( h - border - 1 )))"
  for (( row = border; row < h / 2; row++ )); do
    [ "$(xw_pixel "$shot" "$border" "$row")" = "$inside" ] && break
  done
  [ "$row" -lt $(( h / 2 )) ] || xl_fail "no client area found in $form's frame"
  XW_CLIENT_DX=$border
  XW_CLIENT_DY=$row
  local f
  for f in "${!XL_FRAME[@]}"; do
    read -r left top width height <<<"${XL_FRAME[$f]}"
    XL_FRAME[$f]="$(( left - border )) $top $(( width + 2 * border )) $(( height + border ))"
  done
  xl_log "Wine desktop: borders $border px, client area $XW_CLIENT_DX,$XW_CLIENT_DY inside the frame" >&2
  echo "$id"
}

# A window's frame on the screen, "x y width height", as xwininfo tells it
# (xdotool counts the Wine desktop's own corner twice for the windows in it).
xw_geometry() {
  local info
  info="$(xwininfo -id "$1" 2>/dev/null)" || return 1
  printf '%s %s %s %s\n' \
    "$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")" "$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")" \
    "$(sed -n 's/.*Width: *//p' <<<"$info")" "$(sed -n 's/.*Height: *//p' <<<"$info")"
}

# The client area's corner of a window, as "x y" (Wine desktop).
xw_desktop_origin() {
  local x y w h
  read -r x y w h <<<"$(xw_geometry "$1")" || xl_fail "window $1 is gone"
  echo "$(( x + XW_CLIENT_DX )) $(( y + XW_CLIENT_DY ))"
}

# In a Wine desktop the keyboard goes to the desktop's X window and from
# there to the window Wine makes active, the one last clicked.
xw_use_desktop() {
  xl_origin() { xw_desktop_origin "$1"; }
  xl_frame() { xw_geometry "$1"; }
  # The desktop itself is no window of the program.
  xl_window_ids() {
    local id
    for id in $(xdotool search --onlyvisible --name "" 2>/dev/null); do
      case "$(xdotool getwindowname "$id" 2>/dev/null)" in *" - Wine desktop") continue ;; esac
      echo "$id"
    done
  }
  xl_wait_focus() {
    local desktop
    desktop="$(xdotool search --name ' - Wine desktop$' 2>/dev/null | head -n1)"
    [ -n "$desktop" ] && xdotool windowfocus "$desktop" 2>/dev/null
    return 0
  }
}
