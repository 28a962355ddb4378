#!/usr/bin/env bash
# Cross-builds kelvora.exe and every test program for Windows into build/win
# (KELVORA_WIN_BUILD=<dir> moves it), with the Qt for Windows of qt.sh;
# incremental.
# shellcheck source=scripts/windows/env.sh
source "$(dirname "$0")/env.sh"
[ -f "$qt_prefix/.kelvora-qt-complete" ] || { echo "no Qt for Windows in $qt_prefix: run the qt step first" >&2; exit 1; }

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

build_kelvora
