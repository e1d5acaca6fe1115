#!/usr/bin/env bash
# Times the stress inversion beside STRESSINVERSE 1.1.3 and prints the
# figures: its 167-mechanism example with the default settings (Pelvaro's
# program against STRESSINVERSE under Octave and, where Debian's python3
# has numpy and scipy, its Python version; both without their pictures and
# files, which are no part of the inversion), then a million mechanisms
# with instability planes, the friction scan and no noise realizations on 2
# cores, and 100,000 with the default settings (100 noise realizations).
#   bash bench/run_stress.sh STRESSINVERSE_DIR [BUILD_DIR]
# STRESSINVERSE_DIR: a checkout holding Stressinverse_1.1.3 (such as
# arif-geo/FM2STRESS, whose folder is FM2STRESS_project/code/), or that
# folder itself. It is copied into a scratch folder and never changed.
set -euo pipefail
cd "$(dirname "$0")/.."

[ $# -ge 1 ] || { echo "usage: bash bench/run_stress.sh STRESSINVERSE_DIR [BUILD_DIR]" >&2; exit 2; }
source_dir="$1"
build="${2:-build}"
bin="$build/bin"
for tool in pelvaro-stress pelvaro-stress-bench pelvaro-make-input; do
  [ -x "$bin/$tool" ] || { echo "run_stress: $bin/$tool missing; build first" >&2; exit 1; }
done
si="$(find "$source_dir" -type d -name 'Stressinverse_1.1.3' -print -quit 2>/dev/null || true)"
[ -n "$si" ] || { [ -d "$source_dir/Programs_MATLAB" ] && si="$source_dir"; }
[ -n "$si" ] || { echo "run_stress: no Stressinverse_1.1.3 under $source_dir" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/pelvaro-stress-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cp -r "$si" "$work/si"
# Octave's textread refuses the example's CRLF line ends.
tr -d '\r' < "$si/Data/West_Bohemia_mechanisms.dat" > "$work/si/Data/wb.dat"
example="$PWD/tests/stress/data/West_Bohemia_mechanisms.dat"

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Prints wall seconds, peak kilobytes and processor seconds (user + system).
wall() {
  /usr/bin/time -f '%e %M %U %S' -o "$work/time" "$@" > "$work/out" 2>&1 || { cat "$work/out" >&2; return 1; }
  awk '{ printf "%s %s %.2f\n", $1, $2, $3 + $4 }' "$work/time"
}

echo "load before: $(uptime | sed 's/.*load average: //')"

# A run takes a few hundredths of a second. With perf, each figure is its
# mean over 20 runs of the program itself (wall, and the processor time the
# process took, its start included); without it, the mean of 20 runs in a
# shell loop, whose forks add some milliseconds. The median of 5 such.
pelvaro_runs=()
pelvaro_cpu_runs=()
for run in 1 2 3 4 5; do
  if perf stat -r 1 -e task-clock true > /dev/null 2>&1; then
    perf stat -r 20 -e task-clock -o "$work/perf" "$bin/pelvaro-stress" "$example" --columns strike=1,dip=2,rake=3 > /dev/null
    pelvaro_cpu_runs+=("$(awk '/task-clock/ { gsub(",", "", $1); print $1 / 1000 }' "$work/perf")")
    pelvaro_runs+=("$(awk '/seconds time elapsed/ { print $1 }' "$work/perf")")
  else
    figures="$(wall bash -c 'for i in $(seq 20); do "$0" "$1" --columns strike=1,dip=2,rake=3 > /dev/null; done' \
      "$bin/pelvaro-stress" "$example")"
    pelvaro_runs+=("$(echo "$figures" | awk '{ print $1 / 20 }')")
    pelvaro_cpu_runs+=("$(echo "$figures" | awk '{ print $3 / 20 }')")
  fi
done
pelvaro_s="$(printf '%s\n' "${pelvaro_runs[@]}" | median)"
pelvaro_cpu="$(printf '%s\n' "${pelvaro_cpu_runs[@]}" | median)"
"$bin/pelvaro-stress" "$example" --columns strike=1,dip=2,rake=3 | sed -n '1,12p' | sed 's/^/  /'
echo "pelvaro-stress, example, defaults: ${pelvaro_s} s wall, ${pelvaro_cpu} s processor a run (process start included)"
ratio() { awk "BEGIN { printf \"%.0f\", $1 / $2 }"; }

octave_s=""
if command -v octave > /dev/null; then
  sed -i "s#^input_file.*#input_file = '../Data/wb.dat';#" "$work/si/Data/input_parameters.m"
  # The inversion and its noise realizations: everything before the pictures,
  # without the saved files.
  tr -d '\r' < "$si/Programs_MATLAB/StressInverse.m" | awk '/^plot_stress\(/{exit} /^save\(/{next} {print}' \
    > "$work/si/Programs_MATLAB/bench_inverse.m"
  (cd "$work/si/Programs_MATLAB" && wall octave --no-gui -q --eval \
    "bench_inverse; printf('%.2f/%.2f %.2f/%.2f %.2f/%.2f R %.4f friction %.2f\n', sigma_1.azimuth, sigma_1.plunge, sigma_2.azimuth, sigma_2.plunge, sigma_3.azimuth, sigma_3.plunge, shape_ratio, friction)" \
    > "$work/octave.time") && octave_s="$(cut -d' ' -f1 "$work/octave.time")"
  if [ -n "$octave_s" ]; then
    octave_cpu="$(cut -d' ' -f3 "$work/octave.time")"
    grep friction "$work/out" | sed 's/^/  STRESSINVERSE (Octave): /'
    echo "STRESSINVERSE 1.1.3 under Octave: ${octave_s} s wall, ${octave_cpu} s processor:" \
      "$(ratio "$octave_s" "$pelvaro_s") times Pelvaro's wall, $(ratio "$octave_cpu" "$pelvaro_cpu") times its processor time"
  fi
else
  echo "octave missing: no STRESSINVERSE time"
fi

if /usr/bin/python3 -c 'import numpy, scipy' 2> /dev/null; then
  py="$work/si/Programs_PYTHON"
  sed -i "s#^input_file = .*#input_file = r'../Data/wb.dat'#; s#MTJ_manual#West_Bohemia#g; s#Figures/MTJ#Figures#g" \
    "$py/Input_parameters.py"
  # Everything before the pictures, without matplotlib.
  awk '/^## plotting the results/{exit} /matplotlib|^import matplotlib.pyplot|plt\./{next} {print}' \
    "$py/StressInverse.py" > "$py/bench_inverse.py"
  figures="$(cd "$py" && wall /usr/bin/python3 bench_inverse.py)"
  python_s="$(echo "$figures" | cut -d' ' -f1)"
  python_cpu="$(echo "$figures" | cut -d' ' -f3)"
  echo "STRESSINVERSE 1.1.3 in Python: ${python_s} s wall, ${python_cpu} s processor:" \
    "$(ratio "$python_s" "$pelvaro_s") times Pelvaro's wall, $(ratio "$python_cpu" "$pelvaro_cpu") times its processor time"
else
  echo "python3 without numpy and scipy: no time of STRESSINVERSE's Python version"
fi

echo "1,000,000 mechanisms, instability planes, friction scan, no noise, 2 threads on 2 cores:"
unit="$(wall taskset -c 0,1 "$bin/pelvaro-stress-bench" 1000000 2 0)"
sed 's/^/  unit: /' "$work/out"
echo "  unit: wall $(echo "$unit" | cut -d' ' -f1) s, processor $(echo "$unit" | cut -d' ' -f3) s, peak $(( $(echo "$unit" | cut -d' ' -f2) / 1024 )) MB (generation included)"
"$bin/pelvaro-make-input" 1000000 "$work/million.txt"
program="$(wall taskset -c 0,1 "$bin/pelvaro-stress" "$work/million.txt" --noise 0 --threads 2 -o "$work/million.report")"
echo "  pelvaro-stress on the file: wall $(echo "$program" | cut -d' ' -f1) s, processor $(echo "$program" | cut -d' ' -f3) s, peak $(( $(echo "$program" | cut -d' ' -f2) / 1024 )) MB (reading included)"

echo "100,000 mechanisms, default settings (100 noise realizations):"
for threads in 2 8; do
  unit="$(wall "$bin/pelvaro-stress-bench" 100000 "$threads" 100)"
  sed 's/^/  unit: /' "$work/out"
  echo "  unit, $threads threads: wall $(echo "$unit" | cut -d' ' -f1) s, processor $(echo "$unit" | cut -d' ' -f3) s, peak $(( $(echo "$unit" | cut -d' ' -f2) / 1024 )) MB"
done
echo "load after: $(uptime | sed 's/.*load average: //')"
