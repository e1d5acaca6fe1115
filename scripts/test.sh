#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: the normal
# build, then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then a bounded fuzz run (about a minute) of the
# reader and the number texts with clang (scripts/fuzz.sh). Between the first
# two, the Windows cross-build and its tests under Wine (scripts/build-windows.sh).
#   bash scripts/test.sh            # from the project root
# BUILD_DIR (default build) names the build folder; PELVARO_SKIP_SANITIZE=1
# leaves out the sanitizer run, PELVARO_SKIP_FUZZ=1 the fuzz run,
# PELVARO_SKIP_WINDOWS=1 the Windows build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs="$(nproc)"
build="${BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"
# A hung test is stopped after five minutes.
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300

if [ "${PELVARO_SKIP_WINDOWS:-0}" != 1 ]; then
  echo "== the Windows cross-build and its tests under Wine, and the comparison of both builds"
  wbuild="${WINDOWS_BUILD_DIR:-$build-windows}"
  WINDOWS_BUILD_DIR="$wbuild" PELVARO_LINUX_CONVERTER="$(realpath "$build")/bin/pelvaro-convert" \
    bash scripts/build-windows.sh --test --package
fi

if [ "${PELVARO_SKIP_SANITIZE:-0}" != 1 ]; then
  echo "== the same tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  sbuild="$build-sanitize"
  cmake -S . -B "$sbuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELVARO_SANITIZE=ON -DPELVARO_BUILD_BENCH=OFF
  cmake --build "$sbuild" -j "$jobs"
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  LSAN_OPTIONS="suppressions=$PWD/tests/sanitize/lsan.supp" \
    ctest --test-dir "$sbuild" --output-on-failure -j "$jobs" --timeout 300
fi

if [ "${PELVARO_SKIP_FUZZ:-0}" != 1 ]; then
  echo "== a bounded fuzz run of the reader and the number texts"
  FUZZ_BUILD_DIR="$build-fuzz" bash scripts/fuzz.sh
fi
