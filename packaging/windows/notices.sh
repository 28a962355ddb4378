#!/usr/bin/env bash
# Puts the licence texts beside the Windows program, as the zip and the
# installer ship it:
#   notices.sh STAGE BUILD
# STAGE is the folder that holds the programs and every DLL they bring;
# BUILD is the cross build they come from (its build.ninja names what each
# program was linked with). Writes
#   STAGE/LICENCE.txt   in Czech: Kelvora's own terms, then every library
#                       of other authors that a program carries (as a DLL,
#                       or built into it), its licence, where its full text
#                       is and where its source is (the installer shows this
#                       file on its licence page);
#   STAGE/licence/      the full licence texts and Debian's copyright files
#                       of the packages the libraries come from.
# A DLL, or a library linked into a program, of unknown origin stops the
# script: nothing is shipped without its licence.
set -euo pipefail
stage="${1:?usage: notices.sh STAGE BUILD}"
build="${2:?usage: notices.sh STAGE BUILD}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
triplet=x86_64-w64-mingw32

fail() { echo "notices.sh: $*" >&2; exit 1; }

# Windows' own tools read these files best with CR LF line ends.
crlf() { sed 's/\r$//; s/$/\r/'; }

package_of() { dpkg -S "$1" | head -n1 | cut -d: -f1; }
# The source package of a file of this machine, with its version.
source_of() { dpkg-query -W -f='${source:Package} ${source:Version}' "$(package_of "$1")"; }

runtime_dir="$(dirname "$($triplet-g++-posix -print-file-name=libstdc++-6.dll)")"
qt_source="$(dpkg-query -W -f='${source:Package} ${source:Version}' qt6-base-dev)"
qt_version="$(dpkg-query -W -f='${source:Version}' qt6-base-dev)"
gcc_source="$(source_of "$runtime_dir/libstdc++-6.dll")"
mingw_source="$(source_of "/usr/$triplet/lib/libwinpthread-1.dll")"
version="$(sed -n 's/^project(kelvora VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"

# ------------------------------------------------- what the programs carry
# Every DLL in the stage, by the library it belongs to.
declare -A files=()
add_file() { files[$1]+="    $2"$'\n'; }
while read -r dll; do
  case "${dll##*\\}" in
    Qt6*.dll | q*.dll) add_file qt "$dll" ;;
    libstdc++-6.dll | libgcc_s_seh-1.dll) add_file gcc "$dll" ;;
    libwinpthread-1.dll) add_file mingw "$dll" ;;
    *) fail "no licence known for $dll" ;;
  esac
done < <(cd "$stage" && find . -iname '*.dll' | sed 's|^\./||' | tr / '\\' | sort)

# What each program was linked with, from the build's own link line. A
# static library is part of the program and needs its licence as much as a
# DLL does; an import library stands for its DLL, which is either in the
# stage (and named above) or the system's own, which needs none. What the
# compiler adds on its own (its start-up code and runtime) is GCC's and
# MinGW-w64's, whose entries are always there.
declare -A minizip_dirs=()
library_file() {
  local name="$1" dir
  for dir in "/usr/$triplet/lib" "$runtime_dir"; do
    [ -f "$dir/lib$name.a" ] && { echo "$dir/lib$name.a"; return; }
    [ -f "$dir/lib$name.dll.a" ] && { echo "$dir/lib$name.dll.a"; return; }
  done
}
classify_library() {
  local library="$1" exe="$2" dll package
  if dll="$($triplet-dlltool --identify "$library" 2>/dev/null)"; then
    return 0
  fi
  case "$library" in
    "$qt_prefix"/lib/libQt6EntryPoint.a) add_file qt_static "$exe"; return ;;
    */libminizip.a)
      add_file minizip "$exe"
      minizip_dirs[$(dirname "$(dirname "$library")")]=1
      return ;;
  esac
  package="$(package_of "$library" 2>/dev/null)" || package=""
  case "$package" in
    mingw-w64-x86-64-dev) add_file mingw_static "$exe" ;;
    libz-mingw-w64-dev) add_file zlib "$exe"; zlib_library="$library" ;;
    *) fail "no licence known for $library, linked into $exe" ;;
  esac
}
qt_prefix="$(sed -n 's/^KELVORA_QT_PREFIX:[A-Z]*=//p; s/^Qt6_DIR:[A-Z]*=\(.*\)\/lib\/cmake\/Qt6$/\1/p' "$build/CMakeCache.txt" | head -n1)"
[ -n "$qt_prefix" ] || fail "$build/CMakeCache.txt does not say where Qt is"
while read -r exe; do
  line="$(awk -v target="build $exe:" '
    index($0, target) == 1 { found = 1; next }
    found && /^build / { exit }
    found && /^  LINK_LIBRARIES = / { sub(/^  LINK_LIBRARIES = /, ""); print; exit }' "$build/build.ninja")"
  [ -n "$line" ] || fail "$build/build.ninja has no link line for $exe"
  for library in $line; do
    case "$library" in
      -l*)
        file="$(library_file "${library#-l}")"
        [ -n "$file" ] || fail "$library, linked into $exe, is not among the MinGW-w64 libraries"
        classify_library "$file" "$exe" ;;
      /*) classify_library "$library" "$exe" ;;
      *.a) ;; # Kelvora's own libraries, made in the build folder
      *) fail "no licence known for $library, linked into $exe" ;;
    esac
  done
done < <(cd "$stage" && find . -maxdepth 1 -iname '*.exe' | sed 's|^\./||' | sort)

# Each library once per program, in the order met.
listed() { awk 'NF && !seen[$0]++' <<<"${files[$1]:-}"; }

# ------------------------------------------------------- the full texts
rm -rf "$stage/licence"
mkdir -p "$stage/licence"
crlf </usr/share/common-licenses/LGPL-3 >"$stage/licence/LGPL-3.0.txt"
crlf </usr/share/common-licenses/GPL-3 >"$stage/licence/GPL-3.0.txt"
crlf </usr/share/doc/libqt6core6/copyright >"$stage/licence/qt6-base-copyright.txt"
crlf <"/usr/share/doc/$(package_of "$runtime_dir/libstdc++-6.dll")/copyright" >"$stage/licence/gcc-runtime-copyright.txt"
crlf <"/usr/share/doc/$(package_of "/usr/$triplet/lib/libwinpthread-1.dll")/copyright" \
  >"$stage/licence/mingw-w64-copyright.txt"
if [ -n "${files[zlib]:-}" ]; then
  crlf <"/usr/share/doc/$(package_of "$zlib_library")/copyright" >"$stage/licence/zlib-copyright.txt"
  zlib_source="$(source_of "$zlib_library")"
fi
if [ -n "${files[minizip]:-}" ]; then
  [ "${#minizip_dirs[@]}" -eq 1 ] || fail "minizip comes from ${#minizip_dirs[@]} places"
  # batch_libraries (scripts/windows-batch.sh) keeps Debian's copyright
  # file beside the library it builds, in a folder named after the version.
  minizip_dir="${!minizip_dirs[*]}"
  [ -f "$minizip_dir/share/doc/minizip-copyright" ] || fail "no copyright file for minizip in $minizip_dir"
  crlf <"$minizip_dir/share/doc/minizip-copyright" >"$stage/licence/minizip-copyright.txt"
  minizip_version="${minizip_dir##*/minizip-mingw-}"
fi

# ------------------------------------------------------------ LICENCE.txt
# Kelvora's own terms, in Czech: the same terms as packaging/debian/copyright
# states them for the Debian package.
own_terms="Kelvora je chráněný software; všechna práva vyhrazena. Je poskytován
obecním úřadům pro jejich vlastní potřebu. Žádnou jeho část nelze bez
písemného svolení autorů kopírovat, měnit ani předávat dalším."

section() {
  local title="$1"
  printf '\n\n%s\n%s\n' "$title" "$(sed 's/./-/g' <<<"$title")"
}

{
  printf '\xef\xbb\xbf'
  cat <<TEXT
Kelvora $version – licenční podmínky
$(sed 's/./=/g' <<<"Kelvora $version – licenční podmínky")

$own_terms


Knihovny jiných autorů
======================

Kelvora pro Windows přikládá knihovny jiných autorů jako samostatné
soubory DLL a některé má přímo v programech: zlib a minizip v programech
hromadného výpočtu, spouštěcí kód Qt a MinGW-w64. Každá z nich se smí
šířit za podmínek své licence, které jsou uvedeny níže; plná znění
licencí jsou ve složce „licence“ ve složce programu (po instalaci obvykle
%LOCALAPPDATA%\\Programs\\Kelvora\\licence).
TEXT
  section "Qt ${qt_version%%+*} (qtbase)"
  cat <<TEXT
Licence: GNU Lesser General Public License, verze 3 (LGPL-3.0), která
doplňuje GNU General Public License, verze 3: licence\\LGPL-3.0.txt,
licence\\GPL-3.0.txt; držitelé autorských práv a licence částí, které Qt
obsahuje: licence\\qt6-base-copyright.txt.
Soubory:
$(listed qt)
TEXT
  if [ -n "${files[qt_static]:-}" ]; then
    cat <<TEXT
Přímo v programech (spouštěcí funkce Qt, knihovna Qt6EntryPoint):
$(listed qt_static)
TEXT
  fi
  cat <<TEXT
Zdrojový kód: Qt je sestaveno beze změn ze zdrojového balíku Debianu
$qt_source (Debian 12 „bookworm“), který lze získat příkazem
"apt-get source qt6-base=$qt_version" nebo na
https://snapshot.debian.org/package/qt6-base/ . Kelvora tyto knihovny
používá jako samostatné DLL: můžete je nahradit vlastním sestavením téže
verze Qt.
TEXT
  section "Běhové knihovny GCC (libstdc++, libgcc)"
  cat <<TEXT
Licence: GNU General Public License, verze 3, s výjimkou GCC Runtime
Library Exception, verze 3.1: licence\\GPL-3.0.txt, výjimka je v souboru
licence\\gcc-runtime-copyright.txt.
Soubory:
$(listed gcc)
Zdrojový kód: zdrojový balík Debianu $gcc_source.
TEXT
  section "MinGW-w64 (winpthreads a spouštěcí kód programů)"
  cat <<TEXT
Licence: licence typu MIT a další volné licence, viz oddíl
"mingw-w64-libraries/winpthreads" a ostatní oddíly souboru
licence\\mingw-w64-copyright.txt.
Soubory:
$(listed mingw)
Přímo v programech (spouštěcí kód a statické knihovny MinGW-w64):
$(listed mingw_static)
Zdrojový kód: zdrojový balík Debianu $mingw_source.
TEXT
  if [ -n "${files[zlib]:-}" ]; then
    section "zlib"
    cat <<TEXT
Licence: licence zlib: licence\\zlib-copyright.txt.
Přímo v programech:
$(listed zlib)
Zdrojový kód: zdrojový balík Debianu $zlib_source.
TEXT
  fi
  if [ -n "${files[minizip]:-}" ]; then
    section "minizip"
    cat <<TEXT
Licence: licence zlib: licence\\minizip-copyright.txt.
Přímo v programech:
$(listed minizip)
Zdrojový kód: zdrojový balík Debianu minizip $minizip_version
("apt-get source minizip=$minizip_version").
TEXT
  fi
} | crlf >"$stage/LICENCE.txt"
