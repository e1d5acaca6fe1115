#!/usr/bin/env bash
# Builds the libFuzzer targets (the NIED reader, its runs, the number texts
# and the catalogue reader; clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) in a build folder of their own and runs each for
# a bounded time, starting from the seed corpus and the regression fixtures.
#   bash scripts/fuzz.sh                      # 20 seconds per target
#   FUZZ_SECONDS=600 bash scripts/fuzz.sh     # a longer run
# FUZZ_BUILD_DIR (default build-fuzz) names the build folder. The corpus grown
# by the run stays in <build>/fuzz-corpus, the logs in <build>/fuzz-logs; an
# input that fails is written to <build>/fuzz-artifacts/<target>/ and belongs,
# once fixed, in tests/fuzz/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-20}"
build="${FUZZ_BUILD_DIR:-build-fuzz}"
targets=(reader reader_runs number_text catalogue)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DPELVARO_FUZZ=ON -DPELVARO_BUILD_GUI=OFF -DPELVARO_BUILD_BENCH=OFF > /dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

failed=0
for target in "${targets[@]}"; do
  corpus="$build/fuzz-corpus/$target"
  artifacts="$build/fuzz-artifacts/$target/"
  log="$build/fuzz-logs/$target.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$artifacts")
  case "$target" in
    reader) options+=(-max_len=4096 -dict=tests/fuzz/reader.dict) ;;
    reader_runs) options+=(-max_len=1024 -dict=tests/fuzz/reader.dict) ;;
    number_text) options+=(-max_len=8) ;;
    # Each input is read once per place it can be split at: short inputs.
    catalogue) options+=(-max_len=512 -dict=tests/fuzz/catalogue.dict) ;;
  esac
  echo "== fuzzing $target for ${seconds} s"
  # New inputs go into the first folder only; the checked-in ones are read.
  if "$build/bin/fuzz_$target" "${options[@]}" "$corpus" "tests/fuzz/corpus/$target" \
       "tests/fuzz/regressions/$target" > "$log" 2>&1; then
    grep -E '^(Done|stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb))' "$log"
  else
    failed=1
    tail -n 40 "$log"
    echo "fuzz: $target failed; the input is in $artifacts (log: $log)"
  fi
done
exit "$failed"
