#!/usr/bin/env bash
# The batch ended or starved while it saves, in the sandbox as an ordinary
# user (tests/batch/interrupts.py), and with a temporary folder that fills
# up. Skips (77) where the sandbox cannot start.
#   bash interrupts.sh KELVORA-DAVKA
set -uo pipefail
davka="$(realpath "$1")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../../scripts/sandbox.sh
source "$here/../../scripts/sandbox.sh"
kelvora_sandbox_check || { echo "SKIP: the sandbox does not start here"; exit 77; }

work="$(mktemp -d "${TMPDIR:-/tmp}/kelvora-interrupts.XXXXXX")"
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
failures=0

# A disk of 256 KiB, full before the results are: the workbook's temporary
# folder (the message gives the disk's reason), the CSV's own folder (its
# rows go straight there), and the temporary folder where a long table's
# comparison sorts its rows; no output is made and nothing is left.
python3 - "$work" <<'PY'
import sys
for name, rows in (("kraj.csv", 20000), ("dlouhy.csv", 60000)):
    with open(f"{sys.argv[1]}/{name}", "w", encoding="utf-8") as f:
        f.write("kod_obce;obec;scenar;obyvatel;obyvatel_c;obyvatel_p\r\n")
        for i in range(rows):
            f.write(f"{100000 + i};Obec {i};;1000;600;400\r\n")
PY
mkdir -p "$work/out"
while IFS='|' read -r table output full message; do
  said="$(bwrap --ro-bind / / --dev /dev --proc /proc --bind "$work" "$work" --size 262144 --tmpfs "$full" \
            --setenv TMPDIR /var/tmp -- "$davka" "$work/$table" -o "$work/out/$output" 2>&1 >/dev/null)"
  code=$?
  if [[ $code -ne 2 || "$said" != "kelvora-davka: $message" ]]; then
    echo "FAIL: full disk, $table to $output: exit $code, said: $said"
    failures=$((failures + 1))
  fi
  [[ -e "$work/out/$output" ]] && { echo "FAIL: full disk: $output was made"; failures=$((failures + 1)); }
  [[ -z "$(ls -A "$work/out")" ]] || { echo "FAIL: full disk left $(ls -A "$work/out")"; failures=$((failures + 1)); }
done <<EOF
kraj.csv|full.xlsx|/var/tmp|Soubor „$work/out/full.xlsx“ nelze zapsat: dočasný soubor nelze zapsat: nedostatek místa na disku.
kraj.csv|full.csv|$work/out|Soubor „$work/out/full.csv“ nelze zapsat: zápis na disk se nezdařil.
dlouhy.csv|full.csv|/var/tmp|Scénáře nelze porovnat: dočasný soubor nelze zapsat: nedostatek místa na disku.
EOF

mkdir -p "$work/sandbox"
kelvora_sandbox "$work/sandbox" python3 "$here/interrupts.py" "$davka" "$work/sandbox" || failures=$((failures + 1))

if [[ $failures -gt 0 ]]; then
  echo "interrupts: $failures failed"
  exit 1
fi
echo "interrupts: all passed"
