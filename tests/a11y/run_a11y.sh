#!/usr/bin/env bash
# Kelvora as a screen reader meets it: the real program in a private X
# server (Xvfb) with its own D-Bus session and accessibility bus (AT-SPI),
# accessibility on, read through pyatspi and driven from the keyboard alone
# (xdotool). tests/a11y/a11y_check.py does the reading and the driving.
#
# Usage: run_a11y.sh path/to/kelvora     (KEL_A11Y_KEEP_TMP=1 keeps the scratch folder)
set -euo pipefail

program="$(realpath "${1:?usage: run_a11y.sh path/to/kelvora}")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# Debian's python3 has python3-pyatspi; another python3 first on PATH may not.
python=/usr/bin/python3

for tool in Xvfb xdotool xprop openbox dbus-daemon "$python"; do
  command -v "$tool" >/dev/null || { echo "a11y: $tool is missing (bash scripts/deps.sh)" >&2; exit 1; }
done
for tool in /usr/libexec/at-spi-bus-launcher /usr/libexec/at-spi2-registryd; do
  [ -x "$tool" ] || { echo "a11y: $tool is missing (bash scripts/deps.sh)" >&2; exit 1; }
done
"$python" -c 'import pyatspi' 2>/dev/null || { echo "a11y: python3-pyatspi is missing (bash scripts/deps.sh)" >&2; exit 1; }
locale -a 2>/dev/null | grep -qi '^cs_CZ\.utf-\?8$' || { echo "a11y: locale cs_CZ.UTF-8 is missing (bash scripts/deps.sh)" >&2; exit 1; }

tmp="$(mktemp -d "${TMPDIR:-/tmp}/kelvora-a11y.XXXXXX")"
pids=()
a11y_name=a11y
# shellcheck source=session.sh
source "$here/session.sh"
cleanup() {
  local rc=$?
  a11y_stop
  a11y_finish "$rc"
}
trap cleanup EXIT

mkdir -p "$tmp/home" "$tmp/runtime" "$tmp/out"
chmod 700 "$tmp/runtime"
export HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/runtime" XDG_CONFIG_HOME="$tmp/home/.config"
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS WAYLAND_DISPLAY QT_QPA_PLATFORM QT_SCALE_FACTOR

# A 1920x1080 screen, the one on which the method window must fit at 2x.
a11y_start_x 1920x1080

# A window manager, as a planner's desktop has one: it gives the focus back
# to the window under a box that closes.
openbox --sm-disable >"$tmp/wm.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

a11y_start_buses

export KEL_A11Y_PROGRAM="$program" KEL_A11Y_OUT="$tmp/out" KEL_A11Y_LOGS="$tmp"
"$python" "$here/a11y_check.py"
