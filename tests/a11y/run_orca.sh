#!/usr/bin/env bash
# A program of Kelvora as Orca speaks it: the real program and Debian's Orca
# in a private X server with openbox, their own D-Bus session and
# accessibility bus, speech going through speech-dispatcher to a null audio
# device, and Orca's debug log read for what it says. The journey script
# drives the keyboard and listens: tests/a11y/orca_check.py for the main
# program, tests/a11y/orca_batch.py for the batch window (given the table
# it opens, copied into the work folder as KEL_TABLE). Without Orca or
# speech-dispatcher the test is skipped (exit 77, with the reason); the
# tests without Orca (run_a11y.sh, tests/batch/a11y_window.sh) still run.
#
# Usage: run_orca.sh JOURNEY.py path/to/program [path/to/table.csv]
#        (KEL_A11Y_KEEP_TMP=1 keeps the scratch folder)
set -euo pipefail

usage="usage: run_orca.sh JOURNEY.py path/to/program [path/to/table.csv]"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
journey="$here/$(basename "${1:?$usage}")"
program="$(realpath "${2:?$usage}")"
table="${3:+$(realpath "$3")}"
python=/usr/bin/python3

for tool in Xvfb xdotool xprop openbox dbus-daemon "$python"; do
  command -v "$tool" >/dev/null || { echo "orca: $tool is missing (bash scripts/deps.sh)" >&2; exit 1; }
done
for tool in /usr/libexec/at-spi-bus-launcher /usr/libexec/at-spi2-registryd; do
  [ -x "$tool" ] || { echo "orca: $tool is missing (bash scripts/deps.sh)" >&2; exit 1; }
done
"$python" -c 'import pyatspi' 2>/dev/null || { echo "orca: python3-pyatspi is missing (bash scripts/deps.sh)" >&2; exit 1; }
locale -a 2>/dev/null | grep -qi '^cs_CZ\.utf-\?8$' || { echo "orca: locale cs_CZ.UTF-8 is missing (bash scripts/deps.sh)" >&2; exit 1; }

skip() {
  echo "orca: SKIPPED: $1; Orca cannot run here, so what it speaks is not checked (bash scripts/deps.sh installs it)"
  exit 77
}
# KEL_ORCA names another Orca to run (a missing one shows the skip).
export KEL_ORCA="${KEL_ORCA:-/usr/bin/orca}"
[ -x "$KEL_ORCA" ] || skip "Orca (package orca) is not installed"
command -v speech-dispatcher >/dev/null || skip "speech-dispatcher is not installed"
[ -x /usr/lib/speech-dispatcher-modules/sd_espeak-ng ] || skip "speech-dispatcher's espeak-ng module (package speech-dispatcher-espeak-ng) is not installed"
"$python" -c 'import speechd' 2>/dev/null || skip "Python's speechd (package python3-speechd) is missing"

tmp="$(mktemp -d "${TMPDIR:-/tmp}/kelvora-orca.XXXXXX")"
pids=()
a11y_name=orca
# shellcheck source=session.sh
source "$here/session.sh"
cleanup() {
  local rc=$?
  a11y_stop
  # speech-dispatcher was started by Orca's client, on this test's private
  # configuration: it is found by its pid file there.
  if [ -s "$tmp/runtime/speech-dispatcher/pid/speech-dispatcher.pid" ]; then
    kill "$(cat "$tmp/runtime/speech-dispatcher/pid/speech-dispatcher.pid")" 2>/dev/null || true
  fi
  a11y_finish "$rc" 77
}
trap cleanup EXIT

mkdir -p "$tmp/home/.config/speech-dispatcher" "$tmp/runtime" "$tmp/out" "$tmp/speechd"
chmod 700 "$tmp/runtime"
export HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/runtime" XDG_CONFIG_HOME="$tmp/home/.config"
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS WAYLAND_DISPLAY QT_QPA_PLATFORM QT_SCALE_FACTOR SPEECHD_ADDRESS

# Speech to nowhere. With no sound server, speech-dispatcher's default
# output ("pulse") never answers and Orca stalls after two utterances; ALSA
# to a null device takes every sample at once.
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$HOME/.asoundrc"
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<CONF
AudioOutputMethod "alsa"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
LogLevel 3
LogDir "$tmp/speechd"
CONF

a11y_start_x 1920x1080
openbox --sm-disable >"$tmp/wm.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
a11y_start_buses

# Orca in Czech, as a planner runs it.
LANG=cs_CZ.UTF-8 LC_ALL=cs_CZ.UTF-8 "$python" "$here/orca_run.py" "$tmp/orca-debug.txt" >"$tmp/orca.log" 2>&1 &
orca_pid=$!
pids+=("$orca_pid")

export KEL_A11Y_PROGRAM="$program" KEL_A11Y_OUT="$tmp/out" KEL_A11Y_LOGS="$tmp"
if [ -n "$table" ]; then
  cp "$table" "$tmp/out/$(basename "$table")"
  export KEL_TABLE="$tmp/out/$(basename "$table")"
fi
# The journeys import a11y_check.py: no bytecode left in the source tree.
export PYTHONDONTWRITEBYTECODE=1
export KEL_ORCA_LOG="$tmp/orca-debug.txt" KEL_ORCA_PID="$orca_pid"
"$python" "$journey"
