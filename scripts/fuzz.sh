#!/usr/bin/env bash
# Fuzzes the number text conversions and the batch's readers and run (CSV,
# XLSX, its zip, the engine over a table): builds the libFuzzer targets with
# clang (ASan + UBSan) and runs each one for SECONDS (default 60), all at
# once, so SECONDS is also about the time the whole run takes. Each target
# runs as user 65534 in the sandbox of scripts/sandbox.sh, with nothing
# writable but its own folder <build>/fuzz-work/<target>/ (the readers'
# targets write every input to a temporary file there). Works on a copy of
# the seeds, so the committed corpus never grows. Exits non-zero when any
# target finds something; the input that did it is left in
# <build>/fuzz-work/<target>/artifacts/.
#   bash scripts/fuzz.sh [SECONDS]     (KELVORA_FUZZ_BUILD=<dir> to move the build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="${KELVORA_FUZZ_BUILD:-$root/build/fuzz}"
targets=(fuzz_strtoint fuzz_strtofloat fuzz_format fuzz_csv fuzz_xlsx fuzz_zip fuzz_engine)

bash "$root/scripts/deps.sh" clang libclang-rt-14-dev bubblewrap
source "$root/scripts/sandbox.sh"
kelvora_sandbox_check || { echo "fuzz: no sandbox, so no fuzzing" >&2; exit 1; }
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELVORA_FUZZ=ON -DKELVORA_BUILD_TESTS=OFF -DKELVORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"${KELVORA_JOBS:-$(nproc)}" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
pids=()
for t in "${targets[@]}"; do
  work="$build/fuzz-work/$t"
  mkdir -p "$work/corpus" "$work/artifacts"
  cp -f "$root/fuzz/corpus/$t"/* "$work/corpus"/
  dict=()
  [[ -f "$root/fuzz/$t.dict" ]] && dict=(-dict="$root/fuzz/$t.dict")
  # -timeout: one input taking five seconds is a finding too (a hang).
  kelvora_sandbox "$work" "$build/$t" -max_total_time="$seconds" -timeout=5 -max_len=4096 -rss_limit_mb=2048 \
    -print_final_stats=1 "${dict[@]}" -artifact_prefix="$work/artifacts/" "$work/corpus" >"$build/$t.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then
    echo "$t: no finding in ${seconds}s ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/$t.log" | grep -o '[0-9]*$') runs)"
  else
    status=1
    echo "$t: FINDING, see $build/$t.log and $build/fuzz-work/$t/artifacts/" >&2
    grep -A12 -E 'FINDING|ERROR: (AddressSanitizer|libFuzzer)|runtime error' "$build/$t.log" | head -40 >&2 || true
  fi
done
exit "$status"
