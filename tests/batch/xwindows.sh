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
