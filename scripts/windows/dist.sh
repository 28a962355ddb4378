#!/usr/bin/env bash
# Writes dist/ from the cross build: the program staged with the DLLs,
# plugins and Czech texts it needs, checked to be a window program with its
# icon and version, then packed as a portable zip and as a per-user NSIS
# installer.
# shellcheck source=scripts/windows/env.sh
source "$(dirname "$0")/env.sh"
[ -f "$build/kelvora.exe" ] || { echo "no $build/kelvora.exe: run the build step first" >&2; exit 1; }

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
  # The licence texts of everything shipped, and the notice that names
  # every library of other authors, DLL or built in (the installer's
  # licence page shows it); one without a known licence stops the step.
  bash "$root/packaging/windows/notices.sh" "$stage" "$build"
  bash "$root/tests/install/check_notices.sh" "$stage" "$build"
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

stage_program
make_zip
make_installer
