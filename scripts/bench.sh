#!/usr/bin/env bash
# Runs every benchmark, each figure beside its baseline in the same run, and
# writes docs/performance.md with the ratios against their goals.
#   bash scripts/bench.sh            (KELVORA_BENCH_BUILD=<dir> to move the build)
# Nothing here is part of the test suite, and no test depends on a clock.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KELVORA_BENCH_BUILD:-$root/build/bench}"
runs="${KELVORA_BENCH_RUNS:-41}"

bash "$root/scripts/deps.sh" hyperfine time python3
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKELVORA_BUILD_TESTS=OFF -DKELVORA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"${KELVORA_JOBS:-$(nproc)}" \
  --target bench_numbers bench_log startup_kelvora startup_minimal >/dev/null

out="$build/bench-results"
rm -rf "$out" && mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen
XDG_RUNTIME_DIR="$(mktemp -d)"
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
# The same figures whatever the user's locale: the C library's baselines
# and our conversions then read and write the same texts.
export LC_ALL=C.UTF-8

gbench=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_out_format=json)
echo "number text..."
"$build/bench/bench_numbers" "${gbench[@]}" --benchmark_out="$out/numbers.json" >/dev/null 2>"$out/numbers.stderr"
echo "results log..."
"$build/bench/bench_log" "${gbench[@]}" --benchmark_out="$out/log.json" >/dev/null 2>"$out/log.stderr"

echo "start-up time..."
hyperfine --shell=none --style=none --warmup 5 --runs "$runs" --export-json "$out/startup.json" \
  "$build/bench/startup_kelvora" "$build/bench/startup_minimal" >/dev/null 2>"$out/startup.stderr"

echo "peak memory..."
# Interleaved, so that a change in the machine's load hits both alike.
for ((i = 0; i < runs; i++)); do
  for p in startup_kelvora startup_minimal; do
    /usr/bin/time -a -o "$out/$p.rss" -f "%M" "$build/bench/$p" 2>/dev/null
  done
done

cut -d" " -f1-3 /proc/loadavg >"$out/loadavg"
/usr/bin/python3 "$root/bench/report.py" "$out" "$root/docs/performance.md" "$runs"
echo "wrote docs/performance.md"
