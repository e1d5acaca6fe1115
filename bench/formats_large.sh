#!/usr/bin/env bash
# Times pelvaro-convert at a million records for each catalogue input route
# (to KFL) and each inversion or plotting format (from the NIED input and from
# a header catalogue) against the plain NIED to KFL run, and prints medians of
# wall time, peak memory and processor time (user + system, /usr/bin/time -v)
# with the ratios to that run; on a busy machine the processor time is the
# steadier figure.
#   bash bench/formats_large.sh [BUILD_DIR] [RUNS] [RECORDS]
# Defaults: build, 5 runs, 1000000 records. Rerun when `uptime` shows a low
# load: other work on the two cores skews every figure.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
runs="${2:-5}"
count="${3:-1000000}"
bin="$build/bin"
for tool in pelvaro-convert pelvaro-make-input pelvaro-make-catalogue; do
  [ -x "$bin/$tool" ] || { echo "formats_large: $bin/$tool missing; build first (cmake --build $build)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "formats_large: /usr/bin/time missing (Debian package time)" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/pelvaro-formats.XXXXXX")"
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

"$bin/pelvaro-make-input" "$count" "$work/in.txt"
for kind in csv table meca-a meca-c; do "$bin/pelvaro-make-catalogue" "$kind" "$count" "$work/in.$kind"; done

base=""
basecpu=""
# One row: a label, then the converter's arguments.
row() {
  local label="$1"; shift
  "$bin/pelvaro-convert" "$@" -o "$work/out" 2> /dev/null  # page cache warm
  : > "$work/runs.txt"
  for _ in $(seq "$runs"); do
    /usr/bin/time -v -o "$work/time.txt" "$bin/pelvaro-convert" "$@" -o "$work/out" 2> "$work/err.txt" || {
      echo "formats_large: failed: $*" >&2; cat "$work/err.txt" >&2; exit 1; }
    awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; w = s }
                /User time/ { u = $2 } /System time/ { y = $2 }
                /Maximum resident set size/ { m = $2 } END { print w, m, u + y }' "$work/time.txt" >> "$work/runs.txt"
  done
  local wall peak cpu
  wall="$(awk '{ print $1 }' "$work/runs.txt" | median)"
  peak="$(awk '{ print $2 / 1024 }' "$work/runs.txt" | median)"
  cpu="$(awk '{ print $3 }' "$work/runs.txt" | median)"
  [ -n "$base" ] || { base="$wall"; basecpu="$cpu"; }
  printf '%-44s %9.3f %9.1f %7.2f %9.2f %7.2f\n' "$label" "$wall" "$peak" "$(awk -v w="$wall" -v b="$base" 'BEGIN { print w / b }')" \
    "$cpu" "$(awk -v w="$cpu" -v b="$basecpu" 'BEGIN { print w / b }')"
}

echo "load before: $(uptime | sed 's/.*load average: //')"
echo "$count records, $runs runs each (medians)"
printf '%-44s %9s %9s %7s %9s %7s\n' run "wall s" "peak MB" "x NIED" "cpu s" "x NIED"
row "NIED -> kfl (plain run)" "$work/in.txt"
row "csv --header -> kfl" "$work/in.csv" --header
row "table --columns -> kfl" "$work/in.table" --columns strike=6,dip=7,rake=8,id=1,time=2,lat=3,lon=4,depth=5,mag=9
row "meca-a -> kfl" "$work/in.meca-a" --input meca-a
row "meca-c -> kfl" "$work/in.meca-c" --input meca-c
row "meca-c --plane both -> kfl" "$work/in.meca-c" --input meca-c --plane both
for format in stressinverse satsi slick meca-a meca-c; do
  row "NIED -> $format" "$work/in.txt" --format "$format"
done
for format in stressinverse satsi slick meca-a meca-c; do
  row "csv --header -> $format" "$work/in.csv" --header --format "$format"
done
row "NIED --plane both -> stressinverse" "$work/in.txt" --plane both --format stressinverse
row "csv --header --plane both -> meca-a" "$work/in.csv" --header --plane both --format meca-a
echo "load after: $(uptime | sed 's/.*load average: //')"
