#!/usr/bin/env bash
# The Windows build of Kelvora, made and tested on Debian 12:
#   1. installs what is missing: the MinGW-w64 cross compiler (POSIX threads),
#      Wine, NSIS and the X tools for the end-to-end test;
#   2. builds Qt 6.4.2 (qtbase) for Windows from Debian's own qt6-base source,
#      once, into a cache outside the work tree that every later run reuses
#      (KELVORA_QT_WIN=<dir> moves it);
#   3. cross-builds kelvora.exe and every test into build/win, runs the Qt
#      Test suite under Wine, and the end-to-end test in Xvfb;
#   4. writes dist/: a portable zip and a per-user NSIS installer, and checks
#      the installer under Wine.
# Safe to run again: what is installed stays, Qt is built only once, and the
# build of Kelvora is incremental. Named steps run alone (see the end); the
# screenshots step, not part of a full run, retakes
# docs/screenshots/windows-*.png.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

qt_version=6.4.2
cache="${XDG_CACHE_HOME:-$HOME/.cache}/kelvora"
qt_prefix="${KELVORA_QT_WIN:-$cache/qt6-mingw-$qt_version}"
triplet=x86_64-w64-mingw32

log() { printf '== %s\n' "$*"; }
source "$root/scripts/windows-batch.sh"

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# ---------------------------------------------------------------- packages
install_packages() {
  local packages=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine wine64 fonts-wine nsis
    cmake ninja-build qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
    dpkg-dev xz-utils zip unzip
    xvfb xdotool x11-utils imagemagick fonts-dejavu-core fonts-liberation2 locales
  )
  bash "$root/scripts/deps.sh" "${packages[@]}"
}

# ------------------------------------------------------------ Qt for Windows
# apt-get source needs deb-src entries; they mirror the deb entries (same
# URIs, suites and Signed-By, security updates included, so the very
# version of the installed Qt is found) in a file of their own.
ensure_deb_src() {
  if apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -x Sources >/dev/null; then
    return
  fi
  local list
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    list=/etc/apt/sources.list.d/kelvora-deb-src.sources
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | as_root tee "$list" >/dev/null
  else
    list=/etc/apt/sources.list.d/kelvora-deb-src.list
    grep -hE '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | as_root tee "$list" >/dev/null
  fi
  log "added deb-src entries ($list)"
  as_root apt-get update -qq
}

qt_configure_args() {
  # The modules Kelvora uses (Core, Gui, Widgets, PrintSupport, and Test for
  # the tests); what it does not use stays out. Debian's tarball lacks
  # wintab.h, hence no tablet events; the Windows platform plugin needs
  # OpenGL (loaded dynamically, as by default). The bundled third-party
  # libraries are taken even where a MinGW build of one is installed, so the
  # set of DLLs to ship does not depend on the machine.
  echo -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$qt_prefix/toolchain/mingw-w64-posix.cmake" \
    -DCMAKE_INSTALL_PREFIX="$qt_prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
    -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_icu=OFF \
    -DFEATURE_tabletevent=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_printsupport=ON -DFEATURE_testlib=ON -DFEATURE_widgets=ON
}

build_qt() {
  local stamp="$qt_prefix/.kelvora-qt-complete"
  local wanted
  wanted="$(qt_configure_args | sha256sum | cut -c1-16)"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
    log "Qt $qt_version for Windows: cached in $qt_prefix"
    return
  fi
  ensure_deb_src
  local work="$cache/qt-build"
  rm -rf "$work" "$qt_prefix"
  mkdir -p "$work" "$qt_prefix/toolchain"
  # The installed Qt remembers its toolchain file; a copy inside the cache
  # keeps it valid whichever clone of the project built it.
  cp "$root/cmake/mingw-w64-posix.cmake" "$qt_prefix/toolchain/"

  # The very source of the host's Qt, whose moc, rcc and uic the cross
  # build uses.
  local host_version
  host_version="$(dpkg-query -W -f='${source:Version}' qt6-base-dev)"
  case "$host_version" in
    "$qt_version"+*) ;;
    *) echo "the host's Qt is $host_version, not $qt_version" >&2; exit 1 ;;
  esac
  log "fetching Debian's qt6-base $host_version source"
  (cd "$work" && apt-get source -qq "qt6-base=$host_version" >/dev/null 2>"$work/apt-source.log") || {
    cat "$work/apt-source.log" >&2; exit 1; }
  local src
  src="$(find "$work" -maxdepth 1 -type d -name "qt6-base-$qt_version*" | head -n1)"
  [ -n "$src" ] || { echo "qt6-base $qt_version source not unpacked in $work" >&2; exit 1; }

  log "configuring Qt $qt_version for Windows (log: $work/configure.log)"
  # shellcheck disable=SC2046
  cmake -S "$src" -B "$work/build" $(qt_configure_args) >"$work/configure.log" 2>&1 || {
    tail -n 60 "$work/configure.log" >&2; exit 1; }
  log "building Qt $qt_version for Windows with $(nproc) jobs (log: $work/build.log)"
  cmake --build "$work/build" --parallel "$(nproc)" >"$work/build.log" 2>&1 || {
    grep -m20 -B2 -A8 -E 'error|FAILED' "$work/build.log" >&2; exit 1; }
  cmake --install "$work/build" >"$work/install.log" 2>&1 || {
    tail -n 40 "$work/install.log" >&2; exit 1; }
  echo "$wanted" >"$stamp"
  rm -rf "$work"
  log "Qt $qt_version for Windows installed in $qt_prefix ($(du -sh "$qt_prefix" | cut -f1))"
}

# ------------------------------------------------------------ Kelvora
build="$root/build/win"
jobs="${KELVORA_JOBS:-8}"

# Qt's own texts in Czech (QLibraryInfo's TranslationsPath) come from
# Debian's translations of the same Qt version.
install_qt_translations() {
  local version
  version="$(dpkg-query -W -f='${Version}' qt6-translations-l10n)"
  case "$version" in
    "$qt_version"-*) ;;
    *) echo "qt6-translations-l10n is $version, not $qt_version" >&2; exit 1 ;;
  esac
  mkdir -p "$qt_prefix/translations"
  cp -u /usr/share/qt6/translations/qtbase_*.qm "$qt_prefix/translations/"
}

build_kelvora() {
  batch_libraries
  log "cross-building Kelvora and its tests in $build"
  mkdir -p "$build"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64-posix.cmake" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$root/tests/support/run_under_wine.sh" \
    -DKELVORA_BUILD_TESTS=ON -DKELVORA_BUILD_BENCH=OFF >"$build/configure.log" 2>&1 || {
    cat "$build/configure.log" >&2; exit 1; }
  cmake --build "$build" -j"$jobs"
}

# ------------------------------------------------------------ Wine
# Wine prefixes of our own, made once and kept in the cache: one for the
# tests, one for the real program (e2e, screenshots); the installer is
# checked in a fresh one. Wine keeps its files out of the user's home.
wine_tests="${KELVORA_WINEPREFIX:-$cache/wine}-tests"
wine_desktop="${KELVORA_WINEPREFIX:-$cache/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko download prompts, and no menu entries in the user's
# desktop for the shortcuts the installer makes: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

mingw_runtime_dir() { dirname "$($triplet-g++-posix -print-file-name=libstdc++-6.dll)"; }

# make_prefix DIR [NAME=VALUE ...]: a Wine prefix with these variables in
# the user's environment.
make_prefix() {
  local prefix="$1" setting
  shift
  [ -f "$prefix/system.reg" ] && return
  log "making the Wine prefix $prefix"
  mkdir -p "$(dirname "$prefix")"
  WINEPREFIX="$prefix" wineboot -i >/dev/null 2>&1
  for setting in "$@"; do
    WINEPREFIX="$prefix" wine reg add 'HKCU\Environment' /v "${setting%%=*}" /t REG_SZ /d "${setting#*=}" /f >/dev/null 2>&1
  done
  WINEPREFIX="$prefix" wineserver -w
}

# Wine hands no QT_* variable of the Unix environment on to a Windows
# program, so CTest's QT_QPA_PLATFORM=offscreen would not reach the tests:
# their prefix sets it in the user's environment instead. Without an X
# display Wine makes no window at all, not even the hidden one through
# which the program hears of a change of the regional settings; its null
# display driver gives windows without a screen.
prepare_test_wine() {
  make_prefix "$wine_tests" QT_QPA_PLATFORM=offscreen
  if ! grep -q '^"Graphics"="null"' "$wine_tests/user.reg"; then
    WINEPREFIX="$wine_tests" wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d null /f >/dev/null 2>&1
    WINEPREFIX="$wine_tests" wineserver -w
  fi
}

# Debian's Wine keeps its own fonts (Tahoma, the caption buttons' Marlett)
# where its font list does not look: the desktop prefix gets them in its
# Fonts folder, where Windows has them.
prepare_desktop_wine() {
  make_prefix "$wine_desktop"
  ln -sf /usr/share/wine/fonts/*.ttf "$wine_desktop/drive_c/windows/Fonts/"
}

# The offscreen platform of the tests draws with the fonts of Qt's lib/fonts
# (QT_QPA_FONTDIR does not reach a program under Wine either): the ones the
# Linux tests measure with.
install_test_fonts() {
  local dir="$qt_prefix/lib/fonts" f
  mkdir -p "$dir"
  for f in /usr/share/fonts/truetype/liberation2/*.ttf /usr/share/fonts/truetype/dejavu/*.ttf; do
    [ -e "$f" ] && ln -sf "$f" "$dir/"
  done
}

# The Linux tools some tests start (poppler's, to read a PDF back), as
# Windows programs of the same name that run the Linux tool and hand back
# its output and exit code; see tests/support/unixtool_wine.c.
unix_tools_dir="$build/unix-tools"
build_unix_tools() {
  local tool
  mkdir -p "$unix_tools_dir"
  $triplet-gcc-posix -O2 -Wall -municode -o "$unix_tools_dir/unixtool.exe" "$root/tests/support/unixtool_wine.c"
  for tool in pdftotext pdfinfo pdffonts; do
    cp "$unix_tools_dir/unixtool.exe" "$unix_tools_dir/$tool.exe"
  done
}

run_tests() {
  log "running the Qt Test suite under Wine"
  build_unix_tools
  # The tests find Qt's DLLs, the MinGW runtime and the tools through
  # WINEPATH, the platform plugins in Qt's own prefix.
  WINEPREFIX="$wine_tests" \
  WINEPATH="$(windows_path "$qt_prefix/bin");$(windows_path "$(mingw_runtime_dir)");$(windows_path "/usr/$triplet/lib");$(windows_path "$unix_tools_dir")" \
    ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 300
}

# ------------------------------------------------------------ dist/
version="$(sed -n 's/^project(kelvora VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
dist="$root/dist"
stage="$build/stage/Kelvora"
zipfile="$dist/Kelvora-$version-windows-x64.zip"
installer="$dist/Kelvora-$version-setup.exe"

# The DLLs a PE file imports, by name, as objdump lists them.
imports() { $triplet-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'; }

# Copies into the stage every DLL that the given files need, directly or
# through each other, from Qt and the MinGW runtime; the system's own DLLs
# are found in none of these folders and stay out.
copy_needed_dlls() {
  local -a todo=("$@") search=("$qt_prefix/bin" "$(mingw_runtime_dir)" "/usr/$triplet/lib")
  local -A seen=()
  while [ ${#todo[@]} -gt 0 ]; do
    local file="${todo[0]}" dll dir found
    todo=("${todo[@]:1}")
    while read -r dll; do
      local key="${dll,,}"
      [ -n "${seen[$key]:-}" ] && continue
      seen[$key]=1
      found=""
      for dir in "${search[@]}"; do
        found="$(find "$dir" -maxdepth 1 -iname "$dll" -print -quit)"
        [ -n "$found" ] && break
      done
      [ -n "$found" ] || continue
      cp "$found" "$stage/"
      todo+=("$stage/$(basename "$found")")
    done < <(imports "$file")
  done
}

# What Windows shows of the program before it runs: a window program (no
# console), its icon (a group icon resource, type 14) and its version
# information (type 16) with the project's version.
check_program() {
  local exe="$1" headers
  headers="$($triplet-objdump -p "$exe")"
  grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || { echo "$exe is not a window program" >&2; exit 1; }
  grep -Eq '^[0-9a-f]+   Entry: ID: 0x00000e,' <<<"$headers" || { echo "$exe has no icon" >&2; exit 1; }
  grep -Eq '^[0-9a-f]+   Entry: ID: 0x000010,' <<<"$headers" || { echo "$exe has no version information" >&2; exit 1; }
  strings -e l "$exe" | grep -x "$version" >/dev/null || { echo "$exe does not carry the version $version" >&2; exit 1; }
}

stage_program() {
  log "staging the program in $stage"
  rm -rf "$stage"
  mkdir -p "$stage/plugins/platforms" "$stage/plugins/styles" "$stage/translations"
  cp "$build/kelvora.exe" "$stage/"
  $triplet-strip "$stage/kelvora.exe"
  check_program "$stage/kelvora.exe"
  # The window system's plugin and the native look of the controls; Qt's
  # Czech texts, where QLibraryInfo's TranslationsPath points through
  # qt.conf.
  cp "$qt_prefix/plugins/platforms/qwindows.dll" "$stage/plugins/platforms/"
  cp "$qt_prefix/plugins/styles/qwindowsvistastyle.dll" "$stage/plugins/styles/"
  cp "$qt_prefix/translations/qtbase_cs.qm" "$stage/translations/"
  printf '[Paths]\r\nPrefix = .\r\nPlugins = plugins\r\nTranslations = translations\r\n' >"$stage/qt.conf"
  copy_needed_dlls "$stage/kelvora.exe" "$stage/plugins/platforms/qwindows.dll" "$stage/plugins/styles/qwindowsvistastyle.dll"
  batch_stage
  # Debugging symbols are two thirds of the DLLs' size and no use to a
  # planner.
  find "$stage" -name '*.dll' -exec $triplet-strip --strip-unneeded {} +
}

make_zip() {
  log "writing $zipfile"
  mkdir -p "$dist"
  rm -f "$zipfile"
  (cd "$(dirname "$stage")" && zip -q -X -r "$zipfile" "$(basename "$stage")")
}

make_installer() {
  log "writing $installer"
  local lists="$build/nsis" size_kb
  mkdir -p "$lists" "$dist"
  # Folders before their files on the way in, files before their folders
  # (deepest first) on the way out.
  (
    cd "$stage"
    find . -mindepth 1 -type d | sort | while read -r d; do
      printf 'CreateDirectory "$INSTDIR\\%s"\n' "$(tr / '\\' <<<"${d#./}")"
    done
    find . -type f | sort | while read -r f; do
      local rel="${f#./}" dir
      dir="$(dirname "$rel")"
      if [ "$dir" = . ]; then printf 'SetOutPath "$INSTDIR"\n'; else printf 'SetOutPath "$INSTDIR\\%s"\n' "$(tr / '\\' <<<"$dir")"; fi
      printf 'File "%s"\n' "$stage/$rel"
    done
    printf 'SetOutPath "$INSTDIR"\n'
  ) >"$lists/files-install.nsh"
  (
    cd "$stage"
    find . -type f | sort | while read -r f; do
      printf 'Delete "$INSTDIR\\%s"\n' "$(tr / '\\' <<<"${f#./}")"
    done
    find . -mindepth 1 -type d | sort -r | while read -r d; do
      printf 'RMDir "$INSTDIR\\%s"\n' "$(tr / '\\' <<<"${d#./}")"
    done
  ) >"$lists/files-remove.nsh"
  size_kb="$(du -sk "$stage" | cut -f1)"
  rm -f "$installer"
  makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$installer" -DLISTS="$lists" \
    -DSIZE_KB="$size_kb" "$root/packaging/windows/kelvora.nsi" >"$lists/makensis.log" 2>&1 || {
    cat "$lists/makensis.log" >&2; exit 1; }
}

# ------------------------------------------------------------ under Wine
# The real program as the portable zip holds it, in Wine in Xvfb, driven by
# X input events.
run_e2e() {
  log "end-to-end test of kelvora.exe under Wine"
  [ -f "$stage/kelvora.exe" ] || { echo "no $stage/kelvora.exe: run the dist step first" >&2; exit 1; }
  WINEPREFIX="$wine_desktop" bash "$root/tests/e2e/run_e2e_wine.sh" "$stage/kelvora.exe"
}

# The main window with results in its log and the first step of the BRO
# module, as Windows draws them: in a Wine desktop, where Wine draws the
# frames and captions itself, under a Czech locale, driven by X input
# events like the end-to-end test; into docs/screenshots/windows-*.png.
take_screenshots() {
  log "screenshots of kelvora.exe under Wine"
  [ -f "$stage/kelvora.exe" ] || { echo "no $stage/kelvora.exe: run the dist step first" >&2; exit 1; }
  (
    export WINEPREFIX="$wine_desktop"
    # shellcheck source=tests/e2e/xlib.sh
    source "$root/tests/e2e/xlib.sh"
    # shellcheck source=tests/e2e/xlib_wine.sh
    source "$root/tests/e2e/xlib_wine.sh"
    local out="$root/docs/screenshots"
    XL_SCREEN=1280x1024x24
    XW_DESKTOP=1280x1024
    xw_install_traps
    xl_make_tmp
    xl_start_xvfb
    xw_czech_keymap
    xw_use_desktop
    xl_start_kelvora "$stage/kelvora.exe" cs_CZ.UTF-8

    # The window as Wine draws it, frame and caption included, once
    # painting has caught up with the input.
    shot() {
      local id="$1" file="$out/$2" x y w h
      sleep 0.8
      read -r x y w h <<<"$(xw_geometry "$id")"
      import -display "$XL_DISPLAY" -window root -crop "${w}x$h+$x+$y" +repage "$file" || xl_fail "screenshot $file failed"
      xl_log "screenshot $file"
    }
    form() { xl_wait_form "$1" 15000 || xl_fail "$1 did not appear at ${XL_FRAME[$1]}"; }

    xl_step "main window"
    local f3 f1 f4 f8
    xw_learn_desktop_frame Form3 >/dev/null
    f3="$(form Form3)"
    xl_fill "$f3" 584 88 121 21 "Žďár nad Sázavou"

    xl_step "BRKO"
    xl_click "$f3" 32 184 161 25
    f1="$(form Form1)"
    xl_fill "$f1" 24 136 105 21 "1000"
    xl_fill "$f1" 144 136 97 21 "600"
    xl_fill "$f1" 248 136 97 21 "400"
    xl_click "$f1" 360 136 89 25
    f3="$(form Form3)"

    xl_step "BRO in two steps"
    xl_click "$f3" 32 224 161 25
    f4="$(form Form4)"
    local field value
    for field in "104 2" "128 0,75" "152 0,5" "176 3" "200 1,5" "224 0,25"; do
      read -r field value <<<"$field"
      xl_fill "$f4" 120 "$field" 121 21 "$value"
    done
    for field in "104 3" "136 0,2" "168 1"; do
      read -r field value <<<"$field"
      xl_fill "$f4" 416 "$field" 121 21 "$value"
    done
    shot "$f4" windows-form4-bro-step1.png
    xl_click "$f4" 424 224 75 25
    f8="$(form Form8)"
    for field in "104 10" "128 12,5" "152 20" "176 10" "200 5" "224 8"; do
      read -r field value <<<"$field"
      xl_fill "$f8" 408 "$field" 121 21 "$value"
    done
    xl_click "$f8" 112 264 75 25
    f3="$(form Form3)"
    shot "$f3" windows-form3-main.png

    xl_step "Konec"
    xl_click "$f3" 32 352 75 25
    xl_wait_kelvora_exit 15000 || xl_fail "the program did not end after Konec"
  )
}

# The installer in a fresh Wine prefix, as a user without administrator
# rights: a silent install into the user's programs folder, the files, the
# Start-menu shortcut with the program's icon and the entry in the list of
# installed programs; the end-to-end session started from the shortcut; a
# silent uninstall, after which the prefix holds exactly what it held
# before.
check_installer() {
  log "checking $installer under Wine"
  [ -f "$installer" ] || { echo "no $installer: run the dist step first" >&2; exit 1; }
  local scratch
  scratch="$(mktemp -d "${TMPDIR:-/tmp}/kelvora-setup.XXXXXX")"
  (
    export WINEPREFIX="$scratch/prefix" HOME="$scratch/home"
    trap 'wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
    fail() { echo "installer check: $*" >&2; exit 1; }
    mkdir -p "$HOME"
    WINEPREFIX="$WINEPREFIX" make_prefix "$WINEPREFIX"
    local c="$WINEPREFIX/drive_c"
    # Everything outside Wine's own system folder and the temporary files.
    snapshot() {
      (cd "$c" && find . -path ./windows -prune -o -path '*/Temp' -prune -o -print | sort)
    }
    registry_has() { grep -q "^\[Software\\\\\\\\$1\]" "$WINEPREFIX/$2"; }
    snapshot >"$scratch/before"

    wine "$installer" /S
    wineserver -w
    local profile dir link
    profile="$(find "$c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n1)"
    dir="$profile/AppData/Local/Programs/Kelvora"
    link="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Kelvora.lnk"
    [ -f "$dir/kelvora.exe" ] || fail "kelvora.exe is not in the user's programs folder ($dir)"
    local f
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
    XW_HOME="$HOME" bash "$root/tests/e2e/run_e2e_wine.sh" "$link"
    wineserver -w
    batch_check "$dir"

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
  )
}

# ------------------------------------------------------------ main
# Without arguments every step runs; naming steps runs only those (for
# work on one of them), e.g.: bash scripts/windows.sh dist installer-check
all_steps=(packages qt build tests dist installer-check e2e)
steps=("$@")
[ ${#steps[@]} -gt 0 ] || steps=("${all_steps[@]}")

mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9

for step in "${steps[@]}"; do
  case "$step" in
    packages) install_packages ;;
    qt) build_qt; install_qt_translations; install_test_fonts ;;
    build) build_kelvora ;;
    tests) prepare_test_wine; run_tests ;;
    dist) stage_program; make_zip; make_installer ;;
    installer-check) check_installer ;;
    e2e) prepare_desktop_wine; run_e2e; batch_check ;;
    screenshots) prepare_desktop_wine; take_screenshots ;;
    *) echo "unknown step: $step (steps: ${all_steps[*]} screenshots)" >&2; exit 2 ;;
  esac
done
log "done: ${steps[*]}"
