# Sourced by the tests that drive the real batch window in a private X
# server: waiting, and windows found by their titles. The caller keeps the
# window's process id in $app_pid.

now_ms() { date +%s%3N; }
# wait_for MS CMD...: until CMD succeeds, up to MS milliseconds, while the
# window lives.
wait_for() {
  local ms="$1"; shift
  local deadline=$(( $(now_ms) + ms ))
  until "$@"; do
    [ "$(now_ms)" -lt "$deadline" ] || return 1
    kill -0 "$app_pid" 2>/dev/null || return 1
    sleep 0.1
  done
}
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | awk 'NR == 1' || true; }
has_window() { [ -n "$(window_named "$1")" ]; }
no_window() { [ -z "$(window_named "$1")" ]; }
# app_ended: after Ctrl+Q, the window's process ends within ten seconds
# and with 0; otherwise the caller's fail says so.
app_ended() {
  local deadline=$(( $(now_ms) + 10000 )) status=0
  while kill -0 "$app_pid" 2>/dev/null; do
    [ "$(now_ms)" -lt "$deadline" ] || fail "the window did not close on Ctrl+Q"
    sleep 0.1
  done
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" = 0 ] || fail "the program ended with $status"
}
