#!/usr/bin/env bash
# The Windows installer and zip as a user meets them, under Wine in a fresh
# prefix, in a private X server:
# - the zip and the installed folder carry LICENCE.txt and the licence texts,
#   and LICENCE.txt names every DLL the zip ships;
# - the wizard's pages: Další, the licence in Czech with Souhlasím, the
#   folder with Instalovat (the README's steps);
# - uninstalling while Kelvora runs asks to close it (the wizard's page,
#   "Zkusit znovu"), removes nothing meanwhile, and then removes everything;
#   run silently, it ends with exit code 2 and changes nothing;
# - installing again over a running Kelvora changes no file: no mix of two
#   versions can come of it;
# - a second start of Kelvora brings the running one forward and opens no
#   second main window;
# - with only the batch window open, the uninstaller refuses as well, and
#   its page names the batch window, not the main program;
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
triplet_gcc=x86_64-w64-mingw32-gcc-posix

xl_step "the notices name every DLL of the zip"
xw_install_traps
xl_make_tmp
unzip -q "$zip" -d "$XL_TMP/zip"
notice="$XL_TMP/zip/Kelvora/LICENCE.txt"
[ -f "$notice" ] || fail "the zip holds no Kelvora/LICENCE.txt"
for text in LGPL-3.0.txt GPL-3.0.txt qt6-base-copyright.txt gcc-runtime-copyright.txt mingw-w64-copyright.txt \
  zlib-copyright.txt minizip-copyright.txt; do
  [ -s "$XL_TMP/zip/Kelvora/licence/$text" ] || fail "the zip holds no licence/$text"
done
# One folder of licence texts, the one LICENCE.txt names.
[ "$(find "$XL_TMP/zip/Kelvora" -maxdepth 1 -type d -iname 'licen*' | wc -l)" -eq 1 ] ||
  fail "the zip has more than one folder of licence texts"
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

# What a wizard's page says, read from its controls, without the
# underlined letters' marks.
$triplet_gcc -O2 -Wall -municode -o "$XL_TMP/windowtext.exe" "$(dirname "${BASH_SOURCE[0]}")/windowtext_wine.c"
page_text() { wine "$XL_TMP/windowtext.exe" "$1" "Z:${XL_TMP//\//\\}\\page.txt" && tr -d '\r&' <"$XL_TMP/page.txt"; }

xl_step "the wizard's pages: the licence in Czech, then the folder with Instalovat"
version="$(basename "$setup" | sed 's/^Kelvora-\(.*\)-setup\.exe$/\1/')"
(cd "$XL_TMP/home" && exec wine "$setup") >"$XL_TMP/setup.log" 2>&1 &
XL_APP_PID=$! XL_APP_CHILD=1
wizard="$(xl_wait_caption "Instalace programu Kelvora $version" 20000)" || fail "the installer's wizard did not appear"
XL_GIVE_FOCUS=1
sleep 1
text="$(page_text "Instalace programu Kelvora $version")" || fail "the wizard's texts could not be read"
grep -qx 'Další >' <<<"$text" || fail "the welcome page has no Další: $text"
xl_key "$wizard" Return               # Další
sleep 1
text="$(page_text "Instalace programu Kelvora $version")"
grep -q 'Kelvora je chráněný software; všechna práva vyhrazena.' <<<"$text" ||
  fail "the licence page does not show Kelvora's terms in Czech: $text"
grep -q 'proprietary' <<<"$text" && fail "the licence page is in English: $text"
grep -qx 'Souhlasím' <<<"$text" || fail "the licence page has no Souhlasím: $text"
xl_key "$wizard" Return               # Souhlasím
sleep 1
text="$(page_text "Instalace programu Kelvora $version")"
grep -q 'Programs\\Kelvora' <<<"$text" || fail "not the folder's page: $text"
grep -qx 'Instalovat' <<<"$text" || fail "the folder's page, after which the files are written, has no Instalovat: $text"
# Out without installing; nothing is written before the page after this.
kill -TERM "$XL_APP_PID"
xl_wait_kelvora_exit 15000 || fail "the wizard did not end"
# Nothing else runs in the prefix yet.
wineserver -k || true
wineserver -w
XL_GIVE_FOCUS=""
[ ! -e "$WINEPREFIX/drive_c/users" ] || [ -z "$(find "$WINEPREFIX/drive_c/users" -path '*Programs/Kelvora*' -print -quit)" ] ||
  fail "the cancelled wizard installed files"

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

xl_step "a second start brings the running Kelvora forward and opens no second window"
main_caption="Modelování faktorů pro Kelvora"
[ "$(xl_visible_windows | grep -c " $main_caption\$")" -eq 1 ] || fail "not one main window before the second start"
status=0
(cd "$XL_TMP/home" && LANG=cs_CZ.UTF-8 timeout 60 wine "$dir/kelvora.exe") >"$XL_TMP/second.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the second start ended with $status"
sleep 1
[ "$(xl_visible_windows | grep -c " $main_caption\$")" -eq 1 ] ||
  fail "a second start opened another main window: $(xl_visible_windows | tr '\n' ';')"
xl_kelvora_alive || fail "the first Kelvora did not survive the second start"

xl_step "with only the batch window open, the uninstaller names it"
kill -TERM "$XL_APP_PID"
xl_wait_kelvora_exit 15000 || fail "Kelvora did not end"
(cd "$XL_TMP/home" && exec wine "$dir/kelvora-davka-okno.exe") >"$XL_TMP/batch.log" 2>&1 &
XL_APP_PID=$! XL_APP_CHILD=1
xl_wait_caption "Kelvora – hromadný výpočet" 20000 >/dev/null || fail "the batch window did not appear"
status=0
wine "$dir/Uninstall.exe" /S "_?=Z:${dir//\//\\}" || status=$?
[ "$status" -eq 2 ] || fail "the uninstaller ended with $status, not 2, while the batch window was open"
state | cmp -s "$XL_TMP/installed" - || fail "the uninstaller changed files while the batch window was open"
(cd "$XL_TMP/home" && exec wine "$dir/Uninstall.exe") >"$XL_TMP/uninstall-batch.log" 2>&1 &
wizard_pid=$!
wizard="$(xl_wait_caption "Odinstalace Kelvora" 20000)" || fail "the uninstall wizard did not appear"
sleep 1
text="$(page_text "Odinstalace Kelvora")" || fail "the wizard's texts could not be read"
grep -qF "Je otevřené okno Kelvora – hromadný výpočet." <<<"$text" || fail "the wizard's page does not name the batch window: $text"
if grep -q 'tlačítko Konec' <<<"$text"; then fail "the wizard's page asks to end the main program: $text"; fi
XL_GIVE_FOCUS=1
xl_key "$wizard" Escape               # Zrušit
xl_wait_gone "$wizard" 10000 || fail "the wizard did not close on Zrušit"
wait "$wizard_pid" || true
XL_GIVE_FOCUS=""
kill -TERM "$XL_APP_PID"
xl_wait_kelvora_exit 15000 || fail "the batch window did not end"
state | cmp -s "$XL_TMP/installed" - || fail "the cancelled wizard changed files"
xl_start_kelvora "$dir/kelvora.exe" cs_CZ.UTF-8
f3="$(xl_wait_form Form3 15000)" || fail "the main window did not appear again"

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
