# Sourced by the screen-reader tests: a private X server and the buses a
# screen reader listens on. The caller has set $tmp (a scratch folder) and
# the array pids (what its cleanup stops, newest last), and names itself in
# $a11y_name for its messages.

# a11y_stop: what pids holds, newest first, stopped and waited for.
a11y_stop() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[$i]}" 2>/dev/null || true
  done
  wait 2>/dev/null || true
}

# a11y_finish RC [SKIP_CODE]: on a failure (RC neither 0 nor SKIP_CODE)
# the last lines of each log; then the scratch folder goes (kept with
# KEL_A11Y_KEEP_TMP), and the script ends with RC.
a11y_finish() {
  local rc="$1" skip="${2:-0}" log
  if [ "$rc" -ne 0 ] && [ "$rc" -ne "$skip" ]; then
    for log in "$tmp"/*.log; do
      [ -s "$log" ] && { echo "$a11y_name: --- $(basename "$log")" >&2; tail -n 40 "$log" >&2; }
    done
  fi
  if [ -n "${KEL_A11Y_KEEP_TMP:-}" ]; then echo "$a11y_name: kept $tmp" >&2; else rm -rf "$tmp"; fi
  exit "$rc"
}

# a11y_start_x WIDTHxHEIGHT: Xvfb on a display it picks itself; exports
# DISPLAY.
a11y_start_x() {
  local display=""
  exec 3<>"$tmp/displayfd"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    display="$(tr -dc '0-9' <"$tmp/displayfd" || true)"
    [ -n "$display" ] && break
    sleep 0.1
  done
  [ -n "$display" ] || { echo "$a11y_name: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$display"
}

# a11y_start_buses: the session bus, then the accessibility bus and its
# registry on it.
a11y_start_buses() {
  local bus_address bus_pid
  read -r bus_address bus_pid < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -sd' ')
  pids+=("$bus_pid")
  export DBUS_SESSION_BUS_ADDRESS="$bus_address"
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$tmp/bus-launcher.log" 2>&1 &
  pids+=($!)
  sleep 0.5
  /usr/libexec/at-spi2-registryd >"$tmp/registryd.log" 2>&1 &
  pids+=($!)
}
