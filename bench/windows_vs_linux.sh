#!/usr/bin/env bash
# The Windows converter under Wine against the Linux converter on the same
# generated input (a million records by default): medians of wall time over
# several runs, each writing a KFL file; the outputs must be the same bytes.
#   bash bench/windows_vs_linux.sh [LINUX_BUILD] [WINDOWS_BUILD] [RUNS] [RECORDS]
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=$(realpath "${1:-build}")
windows_build=$(realpath "${2:-build-windows}")
runs="${3:-7}"
records="${4:-1000000}"
export PELVARO_WINE_HOME="$windows_build"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$linux_build/bin/pelvaro-make-input" "$records" "$work/input.txt"
# Wine's server and the prefix are up before the first timed run.
cmake/wine-run.sh "$windows_build/bin/pelvaro-convert.exe" --version >/dev/null

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
time_runs() {  # label command...: one wall time per run, in seconds
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    awk -v a="$end" -v b="$start" 'BEGIN { print a - b }'
  done
}
linux=$(time_runs "$linux_build/bin/pelvaro-convert" "$work/input.txt" -o "$work/linux.kfl" | median)
windows=$(time_runs cmake/wine-run.sh "$windows_build/bin/pelvaro-convert.exe" "$work/input.txt" -o "$work/windows.kfl" | median)
cmp "$work/linux.kfl" "$work/windows.kfl"
printf 'records %s, runs %s: Linux %.3f s, Windows under Wine %.3f s, ratio %.2f (same bytes)\n' \
  "$records" "$runs" "$linux" "$windows" "$(awk -v a="$windows" -v b="$linux" 'BEGIN { print a / b }')"
