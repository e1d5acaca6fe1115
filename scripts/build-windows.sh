#!/usr/bin/env bash
# Cross-builds the Windows programs (pelvaro.exe, pelvaro-convert.exe) and their
# tests with mingw-w64 into build-windows/, static executables that need no
# DLL, and prepares a Wine prefix there for running them.
#   bash scripts/build-windows.sh            # from the project root
#   bash scripts/build-windows.sh --test     # then run the tests under Wine
#   bash scripts/build-windows.sh --package  # then make the release zip
# WINDOWS_BUILD_DIR (default build-windows) names the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

PELVARO_WINDOWS=1 bash scripts/install-deps.sh

build="$(realpath -m "${WINDOWS_BUILD_DIR:-build-windows}")"
# PELVARO_LINUX_CONVERTER names the Linux build's converter for the test that
# compares the two builds byte for byte.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DPELVARO_LINUX_CONVERTER="${PELVARO_LINUX_CONVERTER:-}"
cmake --build "$build" -j "$(nproc)"

# The Wine prefix of this build, made once from scratch.
export PELVARO_WINE_HOME="$build"
export WINEPREFIX="$PELVARO_WINE_HOME/wineprefix"
cmake/wine-run.sh cmd /c exit 0 >/dev/null 2>&1 || true

for arg in "$@"; do
  case "$arg" in
    --test)
      # One wine server for the whole run instead of one per program.
      wineserver -p 30 || true
      ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
      ;;
    --package)
      (cd "$build" && cpack -G ZIP)
      ;;
  esac
done
