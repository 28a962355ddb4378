#!/usr/bin/env bash
# Puts the licence texts beside the Windows program, as the zip and the
# installer ship it:
#   notices.sh STAGE
# STAGE is the folder that holds kelvora.exe and every DLL it brings. Writes
#   STAGE/LICENCE.txt   Kelvora's own licence, then a notice naming every
#                       shipped DLL, its licence and where its source is
#                       (the installer shows this file on its licence page);
#   STAGE/licence/      the full licence texts and Debian's copyright files
#                       of the packages the DLLs come from.
# A DLL of unknown origin stops the script: nothing is shipped without its
# licence.
set -euo pipefail
stage="${1:?usage: notices.sh STAGE}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
triplet=x86_64-w64-mingw32

# Windows' own tools read these files best with CR LF line ends.
crlf() { sed 's/\r$//; s/$/\r/'; }

# The package a file of this machine comes from, with the version of its
# source package.
source_of() {
  local package
  package="$(dpkg -S "$1" | head -n1 | cut -d: -f1)"
  dpkg-query -W -f='${source:Package} ${source:Version}' "$package"
}

runtime_dir="$(dirname "$($triplet-g++-posix -print-file-name=libstdc++-6.dll)")"
qt_source="$(dpkg-query -W -f='${source:Package} ${source:Version}' qt6-base-dev)"
qt_version="$(dpkg-query -W -f='${source:Version}' qt6-base-dev)"
gcc_source="$(source_of "$runtime_dir/libstdc++-6.dll")"
mingw_source="$(source_of "/usr/$triplet/lib/libwinpthread-1.dll")"

mkdir -p "$stage/licence"
crlf </usr/share/common-licenses/LGPL-3 >"$stage/licence/LGPL-3.0.txt"
crlf </usr/share/common-licenses/GPL-3 >"$stage/licence/GPL-3.0.txt"
crlf </usr/share/doc/libqt6core6/copyright >"$stage/licence/qt6-base-copyright.txt"
crlf <"/usr/share/doc/$(dpkg -S "$runtime_dir/libstdc++-6.dll" | head -n1 | cut -d: -f1)/copyright" \
  >"$stage/licence/gcc-runtime-copyright.txt"
crlf <"/usr/share/doc/$(dpkg -S "/usr/$triplet/lib/libwinpthread-1.dll" | head -n1 | cut -d: -f1)/copyright" \
  >"$stage/licence/mingw-w64-copyright.txt"

# Every DLL in the stage, by the part it belongs to.
qt_dlls=() gcc_dlls=() pthread_dlls=()
while read -r dll; do
  case "${dll##*\\}" in
    Qt6*.dll | q*.dll) qt_dlls+=("$dll") ;;
    libstdc++-6.dll | libgcc_s_seh-1.dll) gcc_dlls+=("$dll") ;;
    libwinpthread-1.dll) pthread_dlls+=("$dll") ;;
    *) echo "notices.sh: no licence known for $dll" >&2; exit 1 ;;
  esac
done < <(cd "$stage" && find . -iname '*.dll' | sed 's|^\./||' | tr / '\\' | sort)

list() { local f; for f in "$@"; do printf '    %s\n' "$f"; done; }

# Kelvora's own licence, as the Debian package states it.
own_licence="$(sed -n '/^License:/,$p' "$root/packaging/debian/copyright" | sed '1d; s/^ //; s/^\.$//')"

{
  printf '\xef\xbb\xbf'
  cat <<TEXT
Kelvora – licence
=================

$own_licence


Součásti od třetích stran / Third-party components
==================================================

Kelvora pro Windows přikládá tyto knihovny jiných autorů. Každá smí být
šířena za podmínek své licence; plná znění jsou ve složce "licence".
Kelvora for Windows ships these libraries of other authors, each under its
own licence; the full texts are in the folder "licence".


Qt ${qt_version%%+*} (qtbase)
------------------
Licence: GNU Lesser General Public License, version 3 (LGPL-3.0), which
adds to the GNU General Public License, version 3:
licence\\LGPL-3.0.txt, licence\\GPL-3.0.txt; copyright holders and the
licences of the parts Qt contains: licence\\qt6-base-copyright.txt.
Files:
$(list "${qt_dlls[@]}")
Source: Qt is built unchanged from Debian's source package $qt_source
(Debian 12 "bookworm"), obtainable with "apt-get source qt6-base=$qt_version"
or from https://snapshot.debian.org/package/qt6-base/ . Kelvora uses these
libraries as separate DLLs: you may replace them with your own build of the
same Qt version.


GCC runtime libraries (libstdc++, libgcc)
-----------------------------------------
Licence: GNU General Public License, version 3, with the GCC Runtime
Library Exception, version 3.1: licence\\GPL-3.0.txt, and the exception in
licence\\gcc-runtime-copyright.txt.
Files:
$(list "${gcc_dlls[@]}")
Source: Debian's source package $gcc_source (built from Debian's GCC
source).


winpthreads (MinGW-w64)
-----------------------
Licence: MIT-style licence, see the section
"mingw-w64-libraries/winpthreads" of licence\\mingw-w64-copyright.txt.
Files:
$(list "${pthread_dlls[@]}")
Source: Debian's source package $mingw_source.
TEXT
} | crlf >"$stage/LICENCE.txt"
