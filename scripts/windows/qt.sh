#!/usr/bin/env bash
# The machine for the Windows build: the packages it needs (the MinGW-w64
# cross compiler with POSIX threads, Wine, NSIS, the X tools of the
# end-to-end runs), and Qt 6.4.2 (qtbase) for Windows, built once from
# Debian's own qt6-base source into a cache outside the work tree that every
# later run reuses (KELVORA_QT_WIN=<dir> moves it), with Qt's Czech texts and
# the fonts the tests measure with.
#   qt.sh packages|qt ...
# shellcheck source=scripts/windows/env.sh
source "$(dirname "$0")/env.sh"

# ---------------------------------------------------------------- packages
install_packages() {
  local packages=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine wine64 fonts-wine nsis
    cmake ninja-build qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
    dpkg-dev xz-utils zip unzip
    xvfb xdotool x11-utils xclip imagemagick fonts-dejavu-core fonts-liberation2 locales
  )
  bash "$root/scripts/deps.sh" "${packages[@]}"
}

# ---------------------------------------------------------------- Qt for Windows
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

for step in "$@"; do
  case "$step" in
    packages) install_packages ;;
    qt) build_qt; install_qt_translations; install_test_fonts ;;
    *) echo "qt.sh: unknown step $step" >&2; exit 2 ;;
  esac
done
