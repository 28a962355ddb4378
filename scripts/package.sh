#!/usr/bin/env bash
# Builds the Debian package of Kelvora, kelvora_<version>_<arch>.deb, in the
# given build folder (build/package by default), with its dependencies
# computed from the libraries the program links.
# Install it with: apt-get install ./build/package/kelvora_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"
build="${1:-$root/build/package}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKELVORA_BUILD_TESTS=OFF -DKELVORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target kelvora -j"$(nproc)"
(cd "$build" && cpack -G DEB)
ls "$build"/kelvora_*.deb
