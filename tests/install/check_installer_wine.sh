#!/usr/bin/env bash
# The Windows installer in a fresh Wine prefix, as a user without
# administrator rights: a silent install into the user's programs folder, the
# files as the stage holds them, the Start-menu shortcut with the program's
# icon and the entry in the list of installed programs; the end-to-end
# session started from the shortcut; the given check of the installed folder,
# if any; a silent uninstall, after which the prefix holds exactly what it
# held before.
#   check_installer_wine.sh path/to/Kelvora-VERSION-setup.exe path/to/stage/Kelvora [COMMAND ...]
# COMMAND runs in the installer's prefix with the installed folder as its
# last argument.
set -euo pipefail
installer="$(realpath "${1:?usage: check_installer_wine.sh SETUP.exe STAGE_DIR}")"
stage="$(realpath "${2:?usage: check_installer_wine.sh SETUP.exe STAGE_DIR}")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
shift 2
installed_check=("$@")
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko download prompts, and no menu entries in the user's
# desktop for the shortcuts the installer makes.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

log() { printf '== %s\n' "$*"; }
fail() { echo "installer check: $*" >&2; exit 1; }

log "checking $installer under Wine"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/kelvora-setup.XXXXXX")"
export WINEPREFIX="$scratch/prefix" HOME="$scratch/home"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
mkdir -p "$HOME"
WINEPREFIX="$WINEPREFIX" wineboot -i >/dev/null 2>&1
# A program started while wineboot's processes still run makes no visible
# window.
wineserver -w
c="$WINEPREFIX/drive_c"
# Everything outside Wine's own system folder and the temporary files.
snapshot() {
  (cd "$c" && find . -path ./windows -prune -o -path '*/Temp' -prune -o -print | sort)
}
registry_has() { grep -q "^\[Software\\\\\\\\$1\]" "$WINEPREFIX/$2"; }
snapshot >"$scratch/before"

wine "$installer" /S
wineserver -w

profile="$(find "$c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n1)"
dir="$profile/AppData/Local/Programs/Kelvora"
link="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Kelvora.lnk"
[ -f "$dir/kelvora.exe" ] || fail "kelvora.exe is not in the user's programs folder ($dir)"

while read -r f; do
  cmp -s "$stage/$f" "$dir/$f" || fail "$f was not installed as the zip holds it"
done < <(cd "$stage" && find . -type f | sed 's|^\./||')
[ -f "$dir/Uninstall.exe" ] || fail "no Uninstall.exe"
[ -f "$link" ] || fail "no Start-menu shortcut $link"
# A shortcut names its target and icon in UTF-16.
strings -e l "$link" | grep -i 'kelvora\.exe' >/dev/null || fail "the shortcut does not point at kelvora.exe"
strings -e l "$link" | grep -i '\\Documents$' >/dev/null || fail "the shortcut does not start the program in the user's documents"
registry_has 'Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Kelvora' user.reg ||
  fail "no entry in the user's list of installed programs"
grep -A12 '^\[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Kelvora\]' "$WINEPREFIX/user.reg" |
  grep -q '^"DisplayIcon"=".*kelvora.exe,0"' || fail "the installed programs' entry has no icon"
if registry_has 'Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Kelvora' system.reg; then
  fail "the installer wrote to the machine's registry"
fi
# Only the user's own folders changed.
snapshot | comm -13 "$scratch/before" - | grep -v '^\./users/' && fail "the installer wrote outside the user's profile"

log "the installed Kelvora, started from its Start-menu shortcut"
XW_HOME="$HOME" bash "$here/../e2e/run_e2e_wine.sh" "$link"
wineserver -w
if [ ${#installed_check[@]} -gt 0 ]; then
  "${installed_check[@]}" "$dir"
fi

log "uninstalling"
wine "$dir/Uninstall.exe" /S
# The uninstaller runs on from a copy in the temporary folder.
wineserver -w
[ ! -e "$link" ] || fail "the shortcut is still there"
if registry_has 'Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Kelvora' user.reg ||
   registry_has 'Kelvora' user.reg; then
  fail "the uninstaller left its registry keys"
fi
snapshot >"$scratch/after"
if ! cmp -s "$scratch/before" "$scratch/after"; then
  diff "$scratch/before" "$scratch/after" >&2 || true
  fail "the uninstaller left files behind"
fi
log "installer: per-user install, shortcut, installed-programs entry, uninstall without a trace"
