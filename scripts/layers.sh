#!/usr/bin/env bash
# Lists, for each library folder under src/, the project folders its files
# include and the Qt modules whose headers they include: the layers as the
# code has them (README.md, "Architecture", has them as designed).
#   bash scripts/layers.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root/src"
qt_include="$(dirname "$(find /usr/include -path '*qt6/QtGui/QFont' -print -quit 2>/dev/null || true)")"
qt_include="${qt_include%/QtGui}"

# A module's folder holds two layers: its model (kelvora_model) and its
# windows (kelvora_ui).
layers=(common files method brko:model bro:model advisor:model containers:model economy:model toolkit
  brko:windows bro:windows advisor:windows containers:windows economy:windows shell
  batch/engine batch/io batch/cli batch/window)
for layer in "${layers[@]}"; do
  folder="${layer%%:*}"
  files=$(find "$folder" -maxdepth 1 \( -name '*.cpp' -o -name '*.h' \) | sort)
  case "$layer" in
    *:model) files=$(grep -E '_model\.|/advice\.' <<<"$files") ;;
    *:windows) files=$(grep -vE '_model\.|/advice\.' <<<"$files") ;;
  esac
  # Project includes, as the folder of the header ("batch/engine", "brko").
  project=$({ grep -ho '#include "[^"]*"' $files || true; } | sed -E 's/#include "(.*)\/[^/]*"/\1/' | sort -u |
    { grep -vx "$folder" || true; } | tr '\n' ' ')
  # Qt modules: a header named with its module, or found in a module's folder.
  modules=$({ grep -ho '#include <Q[^>]*>' $files || true; } | sed -E 's/#include <(.*)>/\1/' | sort -u | while read -r h; do
    case "$h" in
      Qt*/*) echo "${h%%/*}" ;;
      *) for m in QtCore QtGui QtWidgets QtPrintSupport; do
           [ -n "$qt_include" ] && [ -e "$qt_include/$m/$h" ] && { echo "$m"; break; }
         done ;;
    esac
  done | sort -u | tr '\n' ' ')
  printf '%-20s includes  %-46s Qt: %s\n' "$layer" "${project:-(nothing of ours)}" "${modules:-none}"
done
