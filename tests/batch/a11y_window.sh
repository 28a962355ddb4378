#!/usr/bin/env bash
# The batch window as a screen reader meets it: the real program in a
# private X server with its own D-Bus session and accessibility bus
# (AT-SPI), read through pyatspi and driven by the keyboard (xdotool);
# tests/batch/a11y_window.py does the reading.
#
# Usage: a11y_window.sh path/to/kelvora-davka-okno path/to/kraj.csv
set -euo pipefail
program="$(realpath "$1")"
fixture="$(realpath "$2")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
python=/usr/bin/python3
for tool in Xvfb xdotool dbus-daemon /usr/libexec/at-spi-bus-launcher /usr/libexec/at-spi2-registryd; do
  command -v "$tool" >/dev/null || { echo "a11y_window: $tool is missing (bash scripts/deps.sh)" >&2; exit 1; }
done
"$python" -c 'import pyatspi' 2>/dev/null || { echo "a11y_window: python3-pyatspi is missing (bash scripts/deps.sh)" >&2; exit 1; }

tmp="$(mktemp -d "${TMPDIR:-/tmp}/kelvora-davka-a11y.XXXXXX")"
pids=()
a11y_name=a11y_window
# shellcheck source=../a11y/session.sh
source "$here/../a11y/session.sh"
cleanup() {
  local rc=$?
  a11y_stop
  a11y_finish "$rc"
}
trap cleanup EXIT
mkdir -p "$tmp/home" "$tmp/runtime" && chmod 700 "$tmp/runtime"
export HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/runtime"
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS WAYLAND_DISPLAY QT_QPA_PLATFORM

a11y_start_x 1400x900

a11y_start_buses

cp "$fixture" "$tmp/kraj.csv"
export KEL_PROGRAM="$program" KEL_TABLE="$tmp/kraj.csv" KEL_LOG="$tmp/program.log"
"$python" "$here/a11y_window.py"
