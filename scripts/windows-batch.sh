# The batch's part of the Windows build, sourced by scripts/windows.sh (it
# uses that script's $root, $cache, $triplet, $build, $stage and helpers):
#   batch_libraries  minizip for Windows, cross-built once from Debian's own
#                    minizip source (as Qt is) against Debian's
#                    libz-mingw-w64-dev, into a cache the configure finds
#                    through KELVORA_MINIZIP_WIN;
#   batch_stage      kelvora-davka.exe, a console program, and the batch
#                    window kelvora-davka-okno.exe, a window program with its
#                    icon, beside kelvora.exe in the stage that the zip and
#                    the installer are made of;
#   batch_window_e2e the staged batch window under Wine in Xvfb, driven by
#                    X input events (tests/batch/window_e2e_wine.sh);
#   batch_check [DIR] kelvora-davka.exe of DIR (the stage, or where the
#                    installer put it) under Wine, in the current WINEPREFIX
#                    or the tests' one: the template, one run, its summary
#                    line in a console and through a pipe, exit codes and
#                    results, and the region's report as PDF through
#                    kelvora-davka-okno.exe: refused without a font that
#                    draws Czech, else with its regular and bold faces, as
#                    the window draws it too (in the tests' prefix, which
#                    prepare_test_wine of checks.sh makes).

batch_minizip_version=1.1-8+deb12u1
export KELVORA_MINIZIP_WIN="${KELVORA_MINIZIP_WIN:-$cache/minizip-mingw-$batch_minizip_version}"

batch_libraries() {
  [ -f "$KELVORA_MINIZIP_WIN/.complete" ] && return
  log "cross-building minizip $batch_minizip_version for Windows into $KELVORA_MINIZIP_WIN"
  bash "$root/scripts/deps.sh" libz-mingw-w64-dev dpkg-dev
  ensure_deb_src
  local work
  work="$(mktemp -d)"
  (
    cd "$work"
    apt-get source -qq "minizip=$batch_minizip_version" >/dev/null 2>&1 || apt-get source -qq minizip >/dev/null
    local src
    src="$(find . -maxdepth 1 -type d -name 'minizip-*' | head -n1)"
    mkdir -p objs
    # The three units the reader and writer need; the zlib of
    # libz-mingw-w64-dev is found in the MinGW tree.
    for unit in ioapi zip unzip; do
      $triplet-gcc-posix -O2 -Wall -c "$src/$unit.c" -I"$src" -o "objs/$unit.o"
    done
    rm -rf "$KELVORA_MINIZIP_WIN"
    mkdir -p "$KELVORA_MINIZIP_WIN/include/minizip" "$KELVORA_MINIZIP_WIN/lib" "$KELVORA_MINIZIP_WIN/share/doc"
    $triplet-ar rcs "$KELVORA_MINIZIP_WIN/lib/libminizip.a" objs/*.o
    cp "$src"/ioapi.h "$src"/zip.h "$src"/unzip.h "$src"/crypt.h "$KELVORA_MINIZIP_WIN/include/minizip/"
    cp "$src/debian/copyright" "$KELVORA_MINIZIP_WIN/share/doc/minizip-copyright"
  )
  rm -rf "$work"
  touch "$KELVORA_MINIZIP_WIN/.complete"
}

batch_stage() {
  cp "$build/kelvora-davka.exe" "$stage/"
  $triplet-strip "$stage/kelvora-davka.exe"
  # One executable cannot cleanly be both: this one is for the console.
  # Its version information is the other two programs'.
  local headers
  headers="$($triplet-objdump -p "$stage/kelvora-davka.exe")"
  grep -q 'Subsystem.*(Windows CUI)' <<<"$headers" ||
    { echo "kelvora-davka.exe is not a console program" >&2; exit 1; }
  grep -Eq '^[0-9a-f]+   Entry: ID: 0x000010,' <<<"$headers" ||
    { echo "kelvora-davka.exe has no version information" >&2; exit 1; }
  strings -e l "$stage/kelvora-davka.exe" | grep -x "$version" >/dev/null ||
    { echo "kelvora-davka.exe does not carry the version $version" >&2; exit 1; }
  copy_needed_dlls "$stage/kelvora-davka.exe"
  # The window is the Start menu's; it also draws the console's reports.
  cp "$build/kelvora-davka-okno.exe" "$stage/"
  $triplet-strip "$stage/kelvora-davka-okno.exe"
  check_program "$stage/kelvora-davka-okno.exe"
  copy_needed_dlls "$stage/kelvora-davka-okno.exe"
  # The console's .pdf outputs are drawn by the window's program with no
  # window, on Qt's offscreen platform.
  cp "$qt_prefix/plugins/platforms/qoffscreen.dll" "$stage/plugins/platforms/"
  copy_needed_dlls "$stage/plugins/platforms/qoffscreen.dll"
  # minizip's and zlib's licence texts go into the one licence folder with
  # the others' (packaging/windows/notices.sh), found from the link lines.
}

batch_check() {
  local dir="${1:-$stage}" prefix="${WINEPREFIX:-$wine_tests}" work rc
  log "kelvora-davka.exe under Wine, from $dir"
  [ -f "$dir/kelvora-davka.exe" ] || { echo "no $dir/kelvora-davka.exe: run the dist step first" >&2; exit 1; }
  make_prefix "$prefix"
  work="$(mktemp -d)"
  cp "$root/tests/batch/fixtures/obce.csv" "$work/"
  (
    cd "$work"
    davka() { WINEPREFIX="$prefix" wine "$dir/kelvora-davka.exe" "$@" >out.txt 2>err.txt; }
    davka --vzor vzor.xlsx || { cat out.txt err.txt; exit 1; }
    davka vzor.xlsx -o "Výsledky.xlsx" -o "Výsledky.csv" || { cat out.txt err.txt; exit 1; }
    tr -d '\r' <out.txt | grep -Eq '^Řádků: 2, spočteno: 2, s chybami: 0, čas: [0-9]+,[0-9]{2} s$' ||
      { echo "summary line: $(cat out.txt)" >&2; exit 1; }
    grep -q 'Horní Ves: Ekonomická rozvaha nákladů na sběrné nádoby je: 25500.' "Výsledky.csv" ||
      { echo "results CSV" >&2; exit 1; }
    set +e
    davka obce.csv -o obce-out.csv
    rc=$?
    set -e
    [ "$rc" -eq 1 ] || { echo "a table with a bad row gave exit code $rc" >&2; exit 1; }
    grep -q 'Dolní Lhota: Množství BRKO je 270,017tun, což je 540m3.' obce-out.csv ||
      { echo "a worked row under Wine" >&2; exit 1; }
    # The summary and the progress line in a console (a terminal, which
    # Wine's console host serves) whose code page is not UTF-8, and through
    # a pipe: the Czech letters intact, the progress line erased.
    WINEPREFIX="$prefix" script -qec "wine cmd /c 'chcp 852 >nul & $(windows_path "$dir")\\kelvora-davka.exe obce.csv -o konzole.csv'" \
      console.log >/dev/null </dev/null || true
    # The screen as a terminal leaves it: the console host's own sequences
    # taken out, each line what follows its last carriage return.
    shown="$(sed 's/\x1b\[[0-9;?]*[A-Za-z]//g; s/\r*$//; s/.*\r//' console.log)"
    grep -Eq '^Řádků: 7, spočteno: 6, s chybami: 1, čas: [0-9]+,[0-9]{2} s$' <<<"$shown" ||
      { echo "the summary line in a console: $(cat -v console.log)" >&2; exit 1; }
    if grep -q 'Ã\|Å\|\[K' <<<"$shown"; then echo "garbled console output: $(cat -v console.log)" >&2; exit 1; fi
    WINEPREFIX="$prefix" wine "$dir/kelvora-davka.exe" --help 2>/dev/null | tr -d '\r' >help.txt
    grep -q '^Použití: kelvora-davka VSTUP.csv|VSTUP.xlsx -o VÝSTUP.xlsx' help.txt ||
      { echo "the help through a pipe: $(head -n2 help.txt | cat -v)" >&2; exit 1; }

    # A .pdf output: the batch window's program draws the report headless,
    # with the fonts of QT_QPA_FONTDIR (else the system's fonts folder).
    python3 "$root/tests/batch/make_region.py" kraj.csv
    report() { # FONT_FOLDER OUTPUT
      WINEPREFIX="$prefix" wine cmd /c "set QT_QPA_FONTDIR=$(windows_path "$1")&& $(windows_path "$dir")\\kelvora-davka.exe kraj.csv -o $2" \
        >out.txt 2>err.txt
    }
    # Both faces of the report, and its Czech text as text, not boxes.
    check_pdf() { # FILE WHAT
      local fonts pages
      pages="$(pdfinfo "$1" | sed -n 's/^Pages: *//p')"
      [ "${pages:-0}" -gt 20 ] || { echo "$2 has ${pages:-no} pages" >&2; exit 1; }
      pdftotext -f 2 -l 2 "$1" - | grep -q 'Souhrn po scénářích' || { echo "$2: no Czech text" >&2; exit 1; }
      fonts="$(pdffonts "$1" | tail -n +3 | cut -d' ' -f1)"
      grep -qi 'bold' <<<"$fonts" || { echo "$2 has no bold face: $fonts" >&2; exit 1; }
      grep -vqi 'bold' <<<"$fonts" || { echo "$2 draws its body text bold: $fonts" >&2; exit 1; }
    }
    # No face that draws Czech: refused, exit code 2, no PDF of boxes.
    mkdir -p no-fonts fonts
    set +e
    report no-fonts bez-pisma.pdf
    rc=$?
    set -e
    [ "$rc" -eq 2 ] || { echo "the report without fonts gave exit code $rc: $(cat err.txt)" >&2; exit 1; }
    [ ! -e bez-pisma.pdf ] || { echo "a report without fonts was written" >&2; exit 1; }
    tr -d '\r' <err.txt | grep -q '^kelvora-davka: Zprávu nelze vytvořit: v systému chybí písmo s českými znaky' ||
      { echo "no reason for the refused report: $(cat err.txt)" >&2; exit 1; }
    # With Debian's DejaVu Sans, as a Windows font folder holds a family.
    cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf fonts/
    set +e
    report fonts zprava.pdf
    rc=$?
    set -e
    [ "$rc" -eq 1 ] || { echo "the region's report gave exit code $rc: $(cat err.txt)" >&2; exit 1; }
    check_pdf zprava.pdf "the command line's report"
    # The window's own report, drawn with the system's font engine as the
    # window saves it (the tests' prefix has a display driver without a
    # screen).
    set +e
    WINEPREFIX="$wine_tests" wine "$dir/kelvora-davka-okno.exe" -platform windows --zprava kraj.csv okno.pdf \
      >out.txt 2>err.txt
    rc=$?
    set -e
    [ "$rc" -eq 1 ] || { echo "the window's report gave exit code $rc: $(cat err.txt)" >&2; exit 1; }
    check_pdf okno.pdf "the window's report"
  )
  rm -rf "$work"
  log "kelvora-davka.exe: template, run, summary line in a console and a pipe, exit codes, reports"
}

batch_window_e2e() {
  log "the batch window under Wine"
  [ -f "$stage/kelvora-davka-okno.exe" ] || { echo "no $stage/kelvora-davka-okno.exe: run the dist step first" >&2; exit 1; }
  local work
  work="$(mktemp -d)"
  python3 "$root/tests/batch/make_region.py" "$work/kraj.csv"
  WINEPREFIX="$wine_desktop" bash "$root/tests/batch/window_e2e_wine.sh" "$stage/kelvora-davka-okno.exe" "$work/kraj.csv"
  rm -rf "$work"
}
