#!/usr/bin/env bash
# Runs every benchmark, each figure beside its baseline in one interleaved
# run, and writes docs/performance.md from that one run.
#   bash scripts/bench.sh     (KELVORA_BENCH_BUILD=<dir> moves the build,
#                              KELVORA_BENCH_STARTUP_RUNS the start-up runs)
# Nothing here is part of the test suite, and no test depends on a clock.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KELVORA_BENCH_BUILD:-$root/build/bench}"
startup_runs="${KELVORA_BENCH_STARTUP_RUNS:-41}"

bash "$root/scripts/deps.sh" python3 xvfb
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKELVORA_BUILD_TESTS=OFF -DKELVORA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"${KELVORA_JOBS:-$(nproc)}" \
  --target kelvora kelvora-davka kelvora-davka-okno bench_numbers bench_log bench_pdf bench_batch floor_csv \
  bench_batchwindow bench_compare startup_kelvora startup_main startup_label >/dev/null

out="$build/bench-results"
rm -rf "$out" && mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen
XDG_RUNTIME_DIR="$(mktemp -d)"
export XDG_RUNTIME_DIR
xvfb_pid=
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT
# The same figures whatever the user's locale: the C library's baselines
# and our conversions then read and write the same texts.
export LC_ALL=C.UTF-8

echo "number text..."
"$build/bench/bench_numbers" >"$out/numbers.jsonl"
echo "saving, setting and appending to the log (about a minute)..."
"$build/bench/bench_log" times >"$out/log.jsonl" 2>"$out/log.stderr"
echo "memory of a 100 000-line log, each build in a fresh process (about a minute)..."
"$build/bench/bench_log" memory >"$out/memory.jsonl" 2>"$out/memory.stderr"
echo "PDF of a million-line log (a minute or two)..."
"$build/bench/bench_pdf" times >"$out/pdf.jsonl" 2>"$out/pdf.stderr"
"$build/bench/bench_pdf" memory >"$out/pdf-memory.jsonl" 2>"$out/pdf-memory.stderr"

echo "the batch against the floor, 10 000 to 1 000 000 rows (about three minutes)..."
# A floor that no longer writes the batch's CSV byte for byte ends the run.
if ! "$build/bench/bench_batch" >"$out/batch.jsonl" 2>"$out/batch.stderr"; then
  cat "$out/batch.stderr" >&2
  echo "bench: the batch's rows failed, see above" >&2
  exit 1
fi
echo "the batch's peak memory, 100 000 and 1 000 000 rows (about six minutes)..."
"$build/bench/bench_batch" memory >"$out/batch-memory.jsonl" 2>"$out/batch-memory.stderr" ||
  echo "bench: a peak-memory process of the batch failed, its rows are left out (see batch-memory.stderr)" >&2

echo "the paired comparison of scenarios, 18,774 rows, with it and without..."
"$build/bench/bench_compare" >"$out/compare.jsonl" 2>"$out/compare.stderr"
echo "the batch window on the region's table repeated to 18,774 rows, and on 100 000 rows..."
python3 "$root/tests/batch/make_region.py" "$out/kraj.csv"
"$build/bench/bench_batchwindow" times "$out/kraj.csv" >"$out/batchwindow.jsonl" 2>"$out/batchwindow.stderr"
"$build/bench/bench_batchwindow" memory "$out/kraj.csv" >"$out/batchwindow-memory.jsonl" \
  2>"$out/batchwindow-memory.stderr"

echo "start-up..."
# A display of our own, with no window manager: Xvfb picks a free number
# and writes it, once it is ready, to the file on its descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
for _ in $(seq 100); do
  [[ -s "$out/display" ]] && display=":$(head -n1 "$out/display")" && break
  sleep 0.1
done
[[ -n "$display" ]] || echo "Xvfb did not start: start-up under X left out" >&2
python3 "$root/bench/startup.py" "$build/bench" "$build/kelvora" "$startup_runs" $display >"$out/startup.jsonl"

cut -d" " -f1-3 /proc/loadavg >"$out/loadavg"
python3 "$root/bench/report.py" "$out" "$root/docs/performance.md"
echo "wrote docs/performance.md"
