#!/usr/bin/env bash
# Times pelvaro-convert's plane choices and formats on a generated input of
# 1,000,000 records (random one-decimal angles) and prints, for each, the
# medians of wall time, user time and peak memory (/usr/bin/time -v), the
# output size, and the wall time against the plain KFL conversion.
#   bash bench/run_mechanism.sh [BUILD_DIR] [RUNS] [RECORDS]
# BUILD_DIR defaults to build, RUNS to 5, RECORDS to 1000000. Rerun when
# `uptime` shows a low load: other work on the cores skews every figure.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
runs="${2:-5}"
count="${3:-1000000}"
bin="$build/bin"
for tool in pelvaro-convert pelvaro-make-input; do
  [ -x "$bin/$tool" ] || { echo "run_mechanism: $bin/$tool missing; build first (cmake --build $build)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "run_mechanism: /usr/bin/time missing (Debian package time)" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/pelvaro-mechanism.XXXXXX")"
trap 'rm -rf "$work"' EXIT
input="$work/input.txt"
"$bin/pelvaro-make-input" "$count" "$input"
"$bin/pelvaro-convert" "$input" -o "$work/warm.kfl"  # page cache warm

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "load before: $(uptime | sed 's/.*load average: //')"
choices=("" "--plane both --format csv" "--plane both" "--format csv" "--plane both --format jsonl" \
         "--format table" "--plane both --format table")
# The choices take turns, run after run, so that a change of load between
# them weighs on all alike and the ratios to the plain conversion hold.
for _ in $(seq "$runs"); do
  for c in "${!choices[@]}"; do
    # shellcheck disable=SC2086
    /usr/bin/time -v -o "$work/time.txt" "$bin/pelvaro-convert" "$input" -o "$work/out$c" ${choices[$c]}
    awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; w = s }
                /User time/ { u = $2 } /Maximum resident set size/ { m = $2 } END { print w, u, m }' "$work/time.txt" >> "$work/runs$c.txt"
  done
  rm -f "$work"/out*
done
printf '%-30s %10s %10s %10s %10s %8s\n' choice "wall s" "user s" "peak MB" "output MB" "x KFL"
base=""
for c in "${!choices[@]}"; do
  # shellcheck disable=SC2086
  "$bin/pelvaro-convert" "$input" -o "$work/out" ${choices[$c]}
  wall="$(awk '{ print $1 }' "$work/runs$c.txt" | median)"
  user="$(awk '{ print $2 }' "$work/runs$c.txt" | median)"
  peak="$(awk '{ print $3 / 1024 }' "$work/runs$c.txt" | median)"
  size="$(awk -v b="$(stat -c %s "$work/out")" 'BEGIN { printf "%.1f", b / 1048576 }')"
  rm -f "$work/out"
  [ -n "$base" ] || base="$wall"
  printf '%-30s %10.3f %10.2f %10.1f %10s %8.2f\n' "${choices[$c]:-(plain KFL)}" "$wall" "$user" "$peak" "$size" \
    "$(awk -v w="$wall" -v b="$base" 'BEGIN { print w / b }')"
done
echo "load after: $(uptime | sed 's/.*load average: //')"
