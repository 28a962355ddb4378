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

# A short fuzzing run of the number conversions; scripts/fuzz.sh runs longer.
KELVORA_FUZZ_BUILD="$root/build/fuzz-ci" bash "$root/scripts/fuzz.sh" 20
