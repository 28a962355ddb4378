#!/usr/bin/env bash
# Renders the program's icon from its SVG into the PNG sizes a desktop's icon
# theme looks for, data/icons/<size>/<id>.png; run it after changing the SVG
# and commit the result (the build takes the PNGs as they are).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh" librsvg2-bin
# The main program's icon and the batch window's.
for id in cz.kelvora.Kelvora cz.kelvora.Davka; do
  for size in 16 32 48 64 128 256; do
    mkdir -p "$root/data/icons/$size"
    rsvg-convert -w "$size" -h "$size" -o "$root/data/icons/$size/$id.png" "$root/data/$id.svg"
  done
  ls -l "$root"/data/icons/*/"$id.png"
done
