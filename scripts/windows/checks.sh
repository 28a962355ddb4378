#!/usr/bin/env bash
# The checks of the Windows build under Wine: the Qt Test suite of the cross
# build (tests), and the end-to-end session of the staged program in Xvfb,
# driven by X input events, then the staged batch program (e2e). The
# installer's own check is tests/install/check_installer_wine.sh, which runs
# "checks.sh batch DIR" on the batch program it installed.
#   checks.sh tests|e2e ...
#   checks.sh batch [DIR]
# shellcheck source=scripts/windows/env.sh
source "$(dirname "$0")/env.sh"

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

# The real program as the portable zip holds it, in Wine in Xvfb, driven by
# X input events.
run_e2e() {
  log "end-to-end test of kelvora.exe under Wine"
  need_stage
  WINEPREFIX="$wine_desktop" bash "$root/tests/e2e/run_e2e_wine.sh" "$stage/kelvora.exe"
}

if [ "${1:-}" = batch ]; then
  prepare_test_wine
  batch_check "${2:-$stage}"
  exit 0
fi
for step in "$@"; do
  case "$step" in
    tests) prepare_test_wine; run_tests ;;
    e2e) prepare_desktop_wine; prepare_test_wine; run_e2e; batch_check; batch_window_e2e ;;
    *) echo "checks.sh: unknown step $step" >&2; exit 2 ;;
  esac
done
