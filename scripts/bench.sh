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
  --target kelvora bench_numbers bench_log startup_kelvora startup_label >/dev/null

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
echo "memory of a million-line log (about a minute)..."
"$build/bench/bench_log" memory >"$out/memory.jsonl" 2>"$out/memory.stderr"

echo "start-up..."
# A display of our own, free among :81..:85, with no window manager.
display=
for n in 81 82 83 84 85; do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then
    display=":$n"
    break
  fi
done
if [[ -n "$display" ]]; then
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done
fi
python3 "$root/bench/startup.py" "$build/bench" "$build/kelvora" "$startup_runs" $display >"$out/startup.jsonl"

cut -d" " -f1-3 /proc/loadavg >"$out/loadavg"
python3 "$root/bench/report.py" "$out" "$root/docs/performance.md"
echo "wrote docs/performance.md"
