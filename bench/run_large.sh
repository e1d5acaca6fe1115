#!/usr/bin/env bash
# Times pelvaro-convert and the desktop program's Open on generated inputs of
# 10,000, 100,000 and 1,000,000 records (random ordinary angles, one
# decimal) and prints a table of medians: the converter's wall time and peak
# memory (input to output file, /usr/bin/time -v), and the desktop's Open time
# (chosen path to painted table, offscreen) and the peak memory of that whole
# process with the records loaded.
#   bash bench/run_large.sh [BUILD_DIR] [RUNS]
# BUILD_DIR defaults to build (configure with -DCMAKE_BUILD_TYPE=Release or
# RelWithDebInfo); RUNS (default 5) runs per figure. Rerun when `uptime`
# shows a low load: other work on the two cores skews every figure.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
runs="${2:-5}"
bin="$build/bin"
for tool in pelvaro-convert pelvaro-make-input; do
  [ -x "$bin/$tool" ] || { echo "run_large: $bin/$tool missing; build first (cmake --build $build)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "run_large: /usr/bin/time missing (Debian package time)" >&2; exit 1; }
desktop="$bin/pelvaro-desktop-open"
[ -x "$desktop" ] || desktop=""

work="$(mktemp -d "${TMPDIR:-/tmp}/pelvaro-large.XXXXXX")"
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Wall seconds and peak KiB of one command, from /usr/bin/time -v.
measure() {
  /usr/bin/time -v -o "$work/time.txt" "$@" > "$work/out.txt" 2> "$work/err.txt" || {
    echo "run_large: failed: $*" >&2; cat "$work/err.txt" >&2; exit 1; }
  local wall peak
  wall="$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$work/time.txt")"
  peak="$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")"
  echo "$wall $peak"
}

echo "load before: $(uptime | sed 's/.*load average: //')"
printf '%-10s %10s | %12s %12s | %12s %12s\n' records "input MB" "convert s" "convert MB" "Open s" "desktop MB"
for count in 10000 100000 1000000; do
  input="$work/input-$count.txt"
  "$bin/pelvaro-make-input" "$count" "$input"
  size_mb="$(awk -v b="$(stat -c %s "$input")" 'BEGIN { printf "%.1f", b / 1048576 }')"
  "$bin/pelvaro-convert" "$input" -o "$work/warm.kfl"  # page cache warm
  : > "$work/convert.txt"
  for _ in $(seq "$runs"); do measure "$bin/pelvaro-convert" "$input" -o "$work/out.kfl" >> "$work/convert.txt"; done
  cwall="$(awk '{ print $1 }' "$work/convert.txt" | median)"
  cpeak="$(awk '{ print $2 }' "$work/convert.txt" | median)"
  owall="-"; opeak="-"
  if [ -n "$desktop" ]; then
    : > "$work/open.txt"; : > "$work/dpeak.txt"
    for _ in $(seq "$runs"); do
      read -r _ dpeak < <(QT_QPA_PLATFORM=offscreen measure "$desktop" "$input")
      echo "$dpeak" >> "$work/dpeak.txt"
      awk '/^open / { print $2 / 1000 }' "$work/out.txt" >> "$work/open.txt"
    done
    owall="$(median < "$work/open.txt")"
    opeak="$(awk '{ print $1 / 1024 }' "$work/dpeak.txt" | median)"
  fi
  printf '%-10s %10s | %12.3f %12.1f | %12s %12s\n' "$count" "$size_mb" "$cwall" "$(awk -v k="$cpeak" 'BEGIN { print k / 1024 }')" \
    "$([ "$owall" = - ] && echo - || printf '%.3f' "$owall")" "$([ "$opeak" = - ] && echo - || printf '%.1f' "$opeak")"
done
echo "load after: $(uptime | sed 's/.*load average: //')"
