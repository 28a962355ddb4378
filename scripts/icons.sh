#!/usr/bin/env bash
# Renders the program's icon from its SVG into the PNG sizes a desktop's icon
# theme looks for, data/icons/<size>/<id>.png; run it after changing the SVG
# and commit the result (the build takes the PNGs as they are).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh" librsvg2-bin
id=cz.kelvora.Kelvora
for size in 16 32 48 64 128 256; do
  mkdir -p "$root/data/icons/$size"
  rsvg-convert -w "$size" -h "$size" -o "$root/data/icons/$size/$id.png" "$root/data/$id.svg"
done
ls -l "$root"/data/icons/*/"$id.png"
