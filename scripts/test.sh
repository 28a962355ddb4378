#!/usr/bin/env bash
# Builds Kelvora with its tests and benchmarks and runs every test: once in
# the normal build, once more under AddressSanitizer and UBSan.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"
jobs="$(nproc)"

build="$root/build/test"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs"
(cd "$build" && ctest --output-on-failure -j"$jobs")

sanitized="$root/build/sanitize"
cmake -S "$root" -B "$sanitized" -DCMAKE_BUILD_TYPE=Debug -DKELVORA_SANITIZE=ON -DKELVORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$sanitized" -j"$jobs"
(cd "$sanitized" && \
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
  LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --output-on-failure -j"$jobs")

# A short fuzzing run of every target, 20 s each and all at once (the number
# conversions, the readers, the engine); scripts/fuzz.sh runs longer.
KELVORA_FUZZ_BUILD="$root/build/fuzz-ci" bash "$root/scripts/fuzz.sh" 20

# The Windows build's tests under Wine, where the Qt for Windows that
# scripts/windows.sh builds once (most of an hour on two cores) is already
# on the machine.
win_qt="${KELVORA_QT_WIN:-${XDG_CACHE_HOME:-$HOME/.cache}/kelvora/qt6-mingw-6.4.2}"
if [ -f "$win_qt/.kelvora-qt-complete" ]; then
  bash "$root/scripts/windows.sh" build tests
else
  echo "Windows tests under Wine: skipped (no Qt for Windows in $win_qt; bash scripts/windows.sh builds it)"
fi
