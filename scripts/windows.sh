#!/usr/bin/env bash
# The Windows build of Kelvora, made and tested on Debian 12. Each step is
# one script of scripts/windows/ (or of tests/), run in this order:
#   packages         what is missing: MinGW-w64 (POSIX threads), Wine, NSIS,
#                    the X tools of the end-to-end runs         (qt.sh)
#   qt               Qt 6.4.2 for Windows from Debian's qt6-base source,
#                    built once into a cache outside the work tree
#                    (KELVORA_QT_WIN=<dir> moves it)            (qt.sh)
#   build            kelvora.exe and every test, cross-built into build/win
#                    (KELVORA_WIN_BUILD=<dir> moves it)         (build.sh)
#   tests            the Qt Test suite under Wine               (checks.sh)
#   dist             dist/: a portable zip and a per-user NSIS installer
#                                                               (dist.sh)
#   installer-check  the installer in a fresh Wine prefix, with the
#                    installed batch program
#                    (tests/install/check_installer_wine.sh); the
#                    installer and uninstaller beside a running Kelvora,
#                    the licence texts, the first save dialog and the
#                    group box at 125 % and 175 %
#                    (tests/install/installer_running_wine.sh)
#   e2e              the end-to-end session of the staged program under
#                    Wine in Xvfb, and the staged batch program (checks.sh)
# Safe to run again: what is installed stays, Qt is built only once, and the
# build of Kelvora is incremental. Without arguments every step above runs;
# naming steps runs only those, e.g.: bash scripts/windows.sh dist installer-check
# The screenshots step, not part of a full run, retakes
# docs/screenshots/windows-*.png (screenshots.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
jobs_dir="$here/windows"
# shellcheck source=scripts/windows/env.sh
source "$jobs_dir/env.sh"

all_steps=(packages qt build tests dist installer-check e2e)
steps=("$@")
[ ${#steps[@]} -gt 0 ] || steps=("${all_steps[@]}")
for step in "${steps[@]}"; do
  case "$step" in
    packages|qt|build|tests|dist|installer-check|e2e|screenshots) ;;
    *) echo "unknown step: $step (steps: ${all_steps[*]} screenshots)" >&2; exit 2 ;;
  esac
done

# Two runs on one machine share the Qt cache and the Wine prefixes: they
# take turns.
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9

for step in "${steps[@]}"; do
  case "$step" in
    packages|qt) bash "$jobs_dir/qt.sh" "$step" ;;
    build) bash "$jobs_dir/build.sh" ;;
    tests|e2e) bash "$jobs_dir/checks.sh" "$step" ;;
    dist) bash "$jobs_dir/dist.sh" ;;
    installer-check)
      [ -f "$installer" ] || { echo "no $installer: run the dist step first" >&2; exit 1; }
      bash "$root/tests/install/check_installer_wine.sh" "$installer" "$stage" bash "$jobs_dir/checks.sh" batch
      bash "$root/tests/install/installer_running_wine.sh" "$installer" "$zipfile" ;;
    screenshots) bash "$jobs_dir/screenshots.sh" ;;
  esac
done
log "done: ${steps[*]}"
