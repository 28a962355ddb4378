#!/usr/bin/env bash
# Runs one Windows test program under Wine, as CTest's emulator for the
# cross build. Wine's console output does not reach a pipe, so Qt Test
# writes its log to a file, printed here afterwards; the exit code is the
# program's. WINEPREFIX, WINEPATH and the like come from the caller.
#   run_under_wine.sh path/to/tst_x.exe [Qt Test arguments]
set -uo pipefail
program="$1"
shift
log="$(mktemp "${TMPDIR:-/tmp}/kelvora-wine-test.XXXXXX")"
trap 'rm -f "$log"' EXIT
# Wine sees the Unix root as drive Z:.
wine "$program" "$@" -o "Z:${log//\//\\},txt" </dev/null >/dev/null 2>&1
status=$?
cat "$log"
exit "$status"
