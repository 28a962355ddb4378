#!/usr/bin/env bash
# The licence notices of the Windows stage (packaging/windows/notices.sh):
# every library of other authors is named with its text, the DLLs and the
# ones built into the programs alike, in Czech; and a library of unknown
# licence, shipped or linked, stops the notices instead of going out
# unnamed.
#   check_notices.sh STAGE BUILD
# STAGE and BUILD are the dist step's; both stay untouched (the notices are
# written into a copy).
set -euo pipefail
stage="$(realpath "${1:?usage: check_notices.sh STAGE BUILD}")"
build="$(realpath "${2:?usage: check_notices.sh STAGE BUILD}")"
notices="$(cd "$(dirname "$0")/../../packaging/windows" && pwd)/notices.sh"
fail() { echo "check_notices: $*" >&2; exit 1; }

tmp="$(mktemp -d "${TMPDIR:-/tmp}/kelvora-notices.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
# A copy of the stage without its notices (links to the same program
# files, which the notices never write), and of the build's link lines.
copy_stage() {
  rm -rf "$tmp/stage"
  cp -al "$stage" "$tmp/stage"
  rm -rf "$tmp/stage/LICENCE.txt" "$tmp/stage/licence"
}
mkdir -p "$tmp/build"
cp "$build/CMakeCache.txt" "$tmp/build/"

copy_stage
cp "$build/build.ninja" "$tmp/build/"
bash "$notices" "$tmp/stage" "$tmp/build" || fail "the notices of the stage as it is failed"
# UTF-8 with its byte order mark, which the installer's licence page needs
# to read it as UTF-8.
[ "$(head -c3 "$tmp/stage/LICENCE.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "LICENCE.txt has no UTF-8 mark"
notice="$(tr -d '\r' <"$tmp/stage/LICENCE.txt" | sed '1s/^\xEF\xBB\xBF//')"
grep -q '^Kelvora [0-9.]* – licenční podmínky$' <<<"$notice" || fail "LICENCE.txt does not begin with Kelvora's terms in Czech"
grep -q 'Kelvora je chráněný software; všechna práva vyhrazena.' <<<"$notice" || fail "Kelvora's own terms are not in Czech"
if grep -qi 'proprietary\|all rights reserved' <<<"$notice"; then fail "LICENCE.txt is still in English"; fi
for library in "Qt " "Běhové knihovny GCC" "MinGW-w64" "zlib" "minizip"; do
  grep -q "^$library" <<<"$notice" || fail "LICENCE.txt has no entry for $library"
done
# zlib and minizip are built into both batch programs, and only into them.
for library in zlib minizip; do
  entry="$(awk -v name="$library" '$0 == name { on = 1; next } on && /^Zdrojový kód/ { exit } on' <<<"$notice")"
  grep -qx '    kelvora-davka.exe' <<<"$entry" || fail "$library is not named as part of kelvora-davka.exe"
  grep -qx '    kelvora-davka-okno.exe' <<<"$entry" || fail "$library is not named as part of kelvora-davka-okno.exe"
  [ -s "$tmp/stage/licence/$library-copyright.txt" ] || fail "no licence/$library-copyright.txt"
  grep -q "licence\\\\$library-copyright.txt" <<<"$entry" || fail "the $library entry does not point at its text"
done
grep -q 'Permission is granted to anyone to use this software for any purpose' "$tmp/stage/licence/zlib-copyright.txt" ||
  fail "licence/zlib-copyright.txt does not hold the zlib licence"
[ "$(find "$tmp/stage" -maxdepth 1 -type d -iname 'licen*' | wc -l)" -eq 1 ] || fail "the licence texts are in more than one folder"

# A DLL that nobody knows the licence of.
copy_stage
cp "$stage/libwinpthread-1.dll" "$tmp/stage/libneznama-1.dll"
if out="$(bash "$notices" "$tmp/stage" "$tmp/build" 2>&1)"; then fail "an unknown DLL went out without a licence"; fi
grep -q 'no licence known for libneznama-1.dll' <<<"$out" || fail "the unknown DLL was not named: $out"

# A static library linked into a program: it ships inside the .exe.
copy_stage
gcc_static="$(x86_64-w64-mingw32-gcc-posix -print-file-name=libssp.a)"
[ -f "$gcc_static" ] || fail "no static library to link in: $gcc_static"
sed "/^build kelvora-davka.exe:/,/^build /s|^  LINK_LIBRARIES = |&$gcc_static |" "$build/build.ninja" >"$tmp/build/build.ninja"
if out="$(bash "$notices" "$tmp/stage" "$tmp/build" 2>&1)"; then fail "a statically linked library went out without a licence"; fi
grep -qF "no licence known for $gcc_static, linked into kelvora-davka.exe" <<<"$out" || fail "the static library was not named: $out"

# A program whose links nobody can tell.
copy_stage
cp "$build/build.ninja" "$tmp/build/"
cp "$stage/kelvora-davka.exe" "$tmp/stage/kelvora-jiny.exe"
if out="$(bash "$notices" "$tmp/stage" "$tmp/build" 2>&1)"; then fail "a program of unknown links went out"; fi
grep -q 'no link line for kelvora-jiny.exe' <<<"$out" || fail "the program was not named: $out"
echo "notices: every library named in Czech with its text; unknown DLLs, static libraries and programs refused"
