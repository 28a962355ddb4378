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

# A temporary folder of 256 KiB, full before the results are: the message
# gives the disk's reason, and no output is made.
python3 - "$work/kraj.csv" <<'PY'
import sys
with open(sys.argv[1], "w", encoding="utf-8") as f:
    f.write("kod_obce;obec;scenar;obyvatel;obyvatel_c;obyvatel_p\r\n")
    for i in range(20000):
        f.write(f"{500000 + i};Obec {i};;1000;600;400\r\n")
PY
mkdir -p "$work/out"
for output in full.csv full.xlsx; do
  said="$(bwrap --ro-bind / / --dev /dev --proc /proc --bind "$work" "$work" --size 262144 --tmpfs /var/tmp \
            --setenv TMPDIR /var/tmp -- "$davka" "$work/kraj.csv" -o "$work/out/$output" 2>&1 >/dev/null)"
  code=$?
  expected="kelvora-davka: Soubor „$work/out/$output“ nelze zapsat: dočasný soubor nelze zapsat: nedostatek místa na disku."
  if [[ $code -ne 2 || "$said" != "$expected" ]]; then
    echo "FAIL: full temporary folder, $output: exit $code, said: $said"
    failures=$((failures + 1))
  fi
  [[ -e "$work/out/$output" ]] && { echo "FAIL: full temporary folder: $output was made"; failures=$((failures + 1)); }
done
[[ -z "$(ls -A "$work/out")" ]] || { echo "FAIL: full temporary folder left $(ls -A "$work/out")"; failures=$((failures + 1)); }

mkdir -p "$work/sandbox"
kelvora_sandbox "$work/sandbox" python3 "$here/interrupts.py" "$davka" "$work/sandbox" || failures=$((failures + 1))

if [[ $failures -gt 0 ]]; then
  echo "interrupts: $failures failed"
  exit 1
fi
echo "interrupts: all passed"
