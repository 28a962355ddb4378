#!/usr/bin/env bash
# Builds Kelvora and starts it on the user's display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DKELVORA_BUILD_TESTS=OFF -DKELVORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build/release" --target kelvora -j"$(nproc)"
exec "$root/build/release/kelvora" "$@"
