#!/usr/bin/env bash
# The Windows installer and zip as a user meets them, under Wine in a fresh
# prefix, in a private X server:
# - the zip and the installed folder carry LICENCE.txt and the licence texts,
#   and LICENCE.txt names every DLL the zip ships;
# - uninstalling while Kelvora runs asks to close it (the wizard's page,
#   "Zkusit znovu"), removes nothing meanwhile, and then removes everything;
#   run silently, it ends with exit code 2 and changes nothing;
# - installing again over a running Kelvora changes no file: no mix of two
#   versions can come of it;
# - started from the unpacked zip, among its DLLs and plugins, the program's
#   first save dialog opens in the user's documents;
# - at 125 % and 175 % the main window's group box has its whole frame.
#
# Usage: installer_running_wine.sh SETUP.exe ZIP
#   XL_KEEP_TMP=1 keeps the scratch folder.
set -euo pipefail

setup="$(realpath "${1:?usage: installer_running_wine.sh SETUP.exe ZIP}")"
zip="$(realpath "${2:?usage: installer_running_wine.sh SETUP.exe ZIP}")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../e2e" && pwd)"
# shellcheck source=tests/e2e/xlib.sh
source "$here/xlib.sh"
# shellcheck source=tests/e2e/xlib_wine.sh
source "$here/xlib_wine.sh"

fail() { xl_fail "$*"; }

xl_step "the notices name every DLL of the zip"
xw_install_traps
xl_make_tmp
unzip -q "$zip" -d "$XL_TMP/zip"
notice="$XL_TMP/zip/Kelvora/LICENCE.txt"
[ -f "$notice" ] || fail "the zip holds no Kelvora/LICENCE.txt"
for text in LGPL-3.0.txt GPL-3.0.txt qt6-base-copyright.txt gcc-runtime-copyright.txt mingw-w64-copyright.txt; do
  [ -s "$XL_TMP/zip/Kelvora/licence/$text" ] || fail "the zip holds no licence/$text"
done
grep -q 'GNU LESSER GENERAL PUBLIC LICENSE' "$XL_TMP/zip/Kelvora/licence/LGPL-3.0.txt" || fail "licence/LGPL-3.0.txt is not the LGPL"
grep -q 'GCC RUNTIME LIBRARY EXCEPTION' "$XL_TMP/zip/Kelvora/licence/gcc-runtime-copyright.txt" ||
  fail "the GCC runtime's copyright file lacks its exception"
grep -q 'apt-get source qt6-base=' "$notice" || fail "LICENCE.txt does not say where Qt's source is"
dlls=0
while read -r dll; do
  dlls=$((dlls + 1))
  # Named as the folder holds it, with backslashes.
  grep -qF "    ${dll//\//\\}" "$notice" || fail "LICENCE.txt does not name $dll"
done < <(cd "$XL_TMP/zip/Kelvora" && find . -iname '*.dll' | sed 's|^\./||')
[ "$dlls" -ge 5 ] || fail "only $dlls DLLs in the zip"
xl_log "LICENCE.txt names all $dlls DLLs"

export WINEPREFIX="$XL_TMP/prefix" HOME="$XL_TMP/home"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wineboot -i >/dev/null 2>&1
wineserver -w
xl_start_xvfb

xl_step "installing"
wine "$setup" /S
wineserver -w
profile="$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n1)"
dir="$profile/AppData/Local/Programs/Kelvora"
link="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Kelvora.lnk"
[ -f "$dir/kelvora.exe" ] || fail "nothing installed in $dir"
cmp -s "$notice" "$dir/LICENCE.txt" || fail "the installed LICENCE.txt is not the zip's"
[ -s "$dir/licence/LGPL-3.0.txt" ] || fail "no licence texts in the installed folder"
# Every file with the time of its last change of any kind: a file the
# installer writes again changes it, even with the same bytes and times.
state() { (cd "$dir" && find . -type f -printf '%P %s %C@\n' | sort); }
uninstall_entry() { grep -q '^\[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Kelvora\]' "$WINEPREFIX/user.reg"; }
state >"$XL_TMP/installed"

xl_step "Kelvora runs"
XW_WORKDIR="$XL_TMP/home"
xl_start_kelvora "$dir/kelvora.exe" cs_CZ.UTF-8
xw_learn_caption Form3 >/dev/null
f3="$(xl_wait_form Form3 15000)" || fail "the main window did not appear"

xl_step "a silent uninstall while it runs ends with code 2 and removes nothing"
status=0
# _?= keeps the uninstaller in place, so its own exit code is the one seen.
wine "$dir/Uninstall.exe" /S "_?=Z:${dir//\//\\}" || status=$?
[ "$status" -eq 2 ] || fail "the uninstaller ended with $status, not 2, while Kelvora ran"
state | cmp -s "$XL_TMP/installed" - || fail "the uninstaller changed files while Kelvora ran"
[ -f "$link" ] || fail "the uninstaller removed the shortcut while Kelvora ran"
uninstall_entry || fail "the uninstaller removed the installed programs' entry while Kelvora ran"

xl_step "a silent reinstall while it runs ends with code 2 and writes no file"
status=0
wine "$setup" /S || status=$?
[ "$status" -eq 2 ] || fail "the installer ended with $status, not 2, while Kelvora ran"
state | cmp -s "$XL_TMP/installed" - || {
  diff "$XL_TMP/installed" <(state) >&2 || true
  fail "the installer wrote files while Kelvora ran"
}
xl_kelvora_alive || fail "Kelvora did not survive the installer"

xl_step "the uninstall wizard asks to close Kelvora, then removes everything"
(cd "$XL_TMP/home" && exec wine "$dir/Uninstall.exe") >"$XL_TMP/uninstall.log" 2>&1 &
wizard="$(xl_wait_caption "Odinstalace Kelvora" 20000)" || fail "the uninstall wizard did not appear"
XL_GIVE_FOCUS=1
# "Zkusit znovu" while Kelvora still runs keeps the wizard on its page.
xl_key "$wizard" Return
sleep 1
[ -f "$dir/kelvora.exe" ] || fail "the wizard removed files while Kelvora ran"
# Still the page, not on to the removal with a box of its own.
[ "$(xl_visible_windows | grep -c ' Odinstalace Kelvora$')" -eq 1 ] || fail "the wizard did not stay on its page"
# The program ends (how does not matter to the wizard).
kill -TERM "$XL_APP_PID"
xl_wait_kelvora_exit 15000 || fail "Kelvora did not end"
xl_key "$wizard" Return              # Zkusit znovu: on to the confirmation
sleep 1
xl_key "$wizard" Return              # Odinstalovat
deadline=$(( $(xl_now_ms) + 30000 ))
while [ -e "$dir/kelvora.exe" ]; do
  [ "$(xl_now_ms)" -lt "$deadline" ] || fail "the wizard did not remove kelvora.exe once Kelvora was closed"
  sleep 0.2
done
sleep 1
xl_key "$wizard" Return              # Dokončit
wineserver -w
[ ! -e "$dir" ] || fail "the uninstaller left $(cd "$dir" && find . | head -n5 | tr '\n' ' ')"
[ ! -e "$link" ] || fail "the uninstaller left the shortcut"
if uninstall_entry; then fail "the uninstaller left the installed programs' entry"; fi

xl_step "the zip's program saves a bare name into the user's documents"
XW_WORKDIR="$XL_TMP/zip/Kelvora"
xl_start_kelvora "$XL_TMP/zip/Kelvora/kelvora.exe" cs_CZ.UTF-8
f3="$(xl_wait_form Form3 20000)" || fail "the zip's main window did not appear"
xl_key "$f3" ctrl+s
dialog="$(xw_wait_file_dialog 20000)" || fail "Wine's file dialog did not appear"
xl_wait_focus "$dialog" || fail "the file dialog did not take the keyboard focus"
xdotool type --delay 25 -- "vysledky obce.txt"
xl_key "$dialog" Return
xl_wait_gone "$dialog" 10000 || fail "the file dialog did not close on Return"
documents="$(realpath -m "$profile/Documents")"
deadline=$(( $(xl_now_ms) + 5000 ))
until [ -e "$documents/vysledky obce.txt" ]; do
  [ "$(xl_now_ms)" -lt "$deadline" ] ||
    fail "no file in the documents ($documents); the program's folder holds: $(ls "$XL_TMP/zip/Kelvora" | tr '\n' ' ')"
  sleep 0.1
done
[ ! -e "$XL_TMP/zip/Kelvora/vysledky obce.txt" ] || fail "the file went into the program's folder"
kill -TERM "$XL_APP_PID"
xl_wait_kelvora_exit 15000 || fail "Kelvora did not end"

# The group box (16, 144, 377 x 177 in the window) at a scale: a row near
# its bottom edge must be drawn across its middle.
for dpi in 120 168; do
  xl_step "the group box's frame is whole at $((dpi * 100 / 96)) %"
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wineserver -w
  xl_start_kelvora "$XL_TMP/zip/Kelvora/kelvora.exe" cs_CZ.UTF-8
  main="$(xl_wait_caption "Modelování faktorů pro Kelvora" 20000)" || fail "the main window did not appear"
  sleep 2
  import -display "$XL_DISPLAY" -window "$main" "$XL_TMP/scaled.png"
  left=$(( 16 * dpi / 96 + 30 )) right=$(( (16 + 377) * dpi / 96 - 30 )) bottom=$(( (144 + 177) * dpi / 96 ))
  found=""
  for y in $(seq $(( bottom - 2 * dpi / 96 - 2 )) $(( bottom + 1 ))); do
    dark="$(convert "$XL_TMP/scaled.png" -crop "$(( right - left ))x1+$left+$y" -colorspace Gray -threshold 80% \
      -format '%[fx:int((1-mean)*w)]' info:)"
    [ "$dark" -ge $(( (right - left) * 9 / 10 )) ] && found="$y"
  done
  [ -n "$found" ] || fail "no bottom line of the group box's frame at ${dpi} dpi"
  kill -TERM "$XL_APP_PID"
  xl_wait_kelvora_exit 15000 || fail "Kelvora did not end"
done
xl_log "passed: refused while running, nothing mixed, everything removed after closing; first save in the documents; whole frames at 125 % and 175 %"
