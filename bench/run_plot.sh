#!/usr/bin/env bash
# Times the stereonet pictures of the benchmark cases, each in its own
# process: pt of a million mechanisms (densities of P and T) and angelier of
# 20,000 records, to PNG and SVG; then the same through pelvaro-convert with
# the conversion's KFL output, wall time and peak memory from /usr/bin/time.
#   bash bench/run_plot.sh [BUILD_DIR]
set -euo pipefail
build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench="$build/bin/pelvaro-plot-bench"
for format in png svg; do
  "$bench" pt "$format" 1000000 "$work/pt.$format"
  "$bench" angelier "$format" 20000 "$work/angelier.$format"
done
"$build/bin/pelvaro-make-input" 1000000 "$work/million.txt"
"$build/bin/pelvaro-make-input" 20000 "$work/twenty.txt"
run() {
  /usr/bin/time -f "%e s, %M KB peak" "$build/bin/pelvaro-convert" "$@" 2>&1 | sed "s|$work/||g"
}
for format in png svg; do
  echo "pelvaro-convert million.txt -o million.kfl --plot pt.$format --plot-kind pt:"
  run "$work/million.txt" -o "$work/million.kfl" --plot "$work/pt.$format" --plot-kind pt
  echo "pelvaro-convert twenty.txt -o twenty.kfl --plot angelier.$format:"
  run "$work/twenty.txt" -o "$work/twenty.kfl" --plot "$work/angelier.$format"
done
echo "pelvaro-convert million.txt -o million.kfl (no picture):"
run "$work/million.txt" -o "$work/million.kfl"
