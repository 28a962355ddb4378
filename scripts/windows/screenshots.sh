#!/usr/bin/env bash
# The main window with results in its log and the first step of the BRO
# module, as Windows draws them: kelvora.exe of the stage in a Wine desktop,
# where Wine draws the frames and captions itself, under a Czech locale,
# driven by X input events through the driver of the end-to-end runs; into
# docs/screenshots/windows-*.png. Every typed figure and the results are read
# back before the pictures replace the earlier ones.
# shellcheck source=scripts/windows/env.sh
source "$(dirname "$0")/env.sh"
need_stage
bash "$root/scripts/deps.sh" imagemagick xclip
prepare_desktop_wine
log "screenshots of kelvora.exe under Wine"

export WINEPREFIX="$wine_desktop"
# shellcheck source=tests/e2e/xlib.sh
source "$root/tests/e2e/xlib.sh"
# shellcheck source=tests/e2e/xlib_wine.sh
source "$root/tests/e2e/xlib_wine.sh"
XL_SCREEN=1280x1024x24
XW_DESKTOP=1280x1024
xw_install_traps
xl_make_tmp
xl_start_xvfb
xw_czech_keymap
xw_use_desktop
xl_start_kelvora "$stage/kelvora.exe" cs_CZ.UTF-8

# The window as Wine draws it, frame and caption included.
shot() {
  local form="$1" name="$2" x y w h
  mkdir -p "$XL_TMP/shots"
  sleep 0.8
  read -r x y w h <<<"$(xw_geometry "$(xl_win "$form")")"
  import -display "$XL_DISPLAY" -window root -crop "${w}x$h+$x+$y" +repage "$XL_TMP/shots/$name" ||
    xl_fail "screenshot $name failed"
  xl_log "screenshot $name"
}
fill() { xl_set_all "$@"; xl_expect_all "$@"; }
town="Žďár nad Sázavou"

xl_step "main window"
xw_learn_desktop_frame Form3 >/dev/null
xl_move_to Form3 15000
fill Form3 obec "$town"

xl_step "BRKO"
xl_open Form1 15000
fill Form1 pocetobyvatel 1000 c 600 p 400
xl_press Form1 calculate
xl_move_to Form3 15000
xl_expect_log "$town: Množství BRKO je 18,889tun, což je 37m3."

xl_step "BRO in two steps"
xl_open Form4 15000
fill Form4 zahrady 2 parky 0,75 hriste 0,5 louky 3 pastviny 1,5 ostploch 0,25 drevo 3 zelen 0,2 osthm 1
shot Form4 windows-form4-bro-step1.png
xl_press Form4 Button1                # "Další"
xl_move_to Form8 15000
fill Form8 zahrady2 10 parky2 12,5 hriste2 20 louky2 10 pastviny2 5 ostpl2 8
xl_press Form8 Button2                # "Počítat"
xl_move_to Form3 15000
# 2 × 10 + 0,75 × 12,5 + 0,5 × 20 + 3 × 10 + 1,5 × 5 + 0,25 × 8 + 3 + 0,2 + 1
xl_expect_log "$town: Množství BRKO je 18,889tun, což je 37m3." "$town: Množství BRO je: 83,075 tun."
shot Form3 windows-form3-main.png

xl_step "Konec"
xl_press Form3 Button6                # "Konec"
xl_wait_kelvora_exit 15000 || xl_fail "the program did not end after Konec"
xl_keep_shots "$root/docs/screenshots"
