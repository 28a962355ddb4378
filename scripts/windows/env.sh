# shellcheck shell=bash disable=SC2034
# What the steps of the Windows build share: where Qt for Windows, the cross
# build, the stage and the Wine prefixes live, and a few helpers. Sourced by
# every script in this folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

qt_version=6.4.2
cache="${XDG_CACHE_HOME:-$HOME/.cache}/kelvora"
qt_prefix="${KELVORA_QT_WIN:-$cache/qt6-mingw-$qt_version}"
triplet=x86_64-w64-mingw32

build="${KELVORA_WIN_BUILD:-$root/build/win}"
jobs="${KELVORA_JOBS:-8}"

version="$(sed -n 's/^project(kelvora VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
# KELVORA_WIN_DIST=<dir> moves the zip and the installer out of dist/.
dist="${KELVORA_WIN_DIST:-$root/dist}"
stage="$build/stage/Kelvora"
zipfile="$dist/Kelvora-$version-windows-x64.zip"
installer="$dist/Kelvora-$version-setup.exe"

# Wine prefixes of our own, made once and kept in the cache: one for the
# tests, one for the real program (e2e, screenshots); the installer is
# checked in a fresh one. Wine keeps its files out of the user's home.
wine_tests="${KELVORA_WINEPREFIX:-$cache/wine}-tests"
wine_desktop="${KELVORA_WINEPREFIX:-$cache/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko download prompts, and no menu entries in the user's
# desktop for the shortcuts the installer makes: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

log() { printf '== %s\n' "$*"; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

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
  # A program started while wineboot's processes still run makes no
  # visible window.
  WINEPREFIX="$prefix" wineserver -w
}

need_stage() {
  [ -f "$stage/kelvora.exe" ] || { echo "no $stage/kelvora.exe: run the dist step first" >&2; exit 1; }
}

# Debian's Wine keeps its own fonts (Tahoma, the caption buttons' Marlett)
# where its font list does not look: the desktop prefix gets them in its
# Fonts folder, where Windows has them.
prepare_desktop_wine() {
  make_prefix "$wine_desktop"
  ln -sf /usr/share/wine/fonts/*.ttf "$wine_desktop/drive_c/windows/Fonts/"
}

# The batch program's part of the build: its libraries, its place in the
# stage and its check under Wine (batch_libraries, batch_stage,
# batch_check).
# shellcheck source=scripts/windows-batch.sh
source "$root/scripts/windows-batch.sh"
