#!/usr/bin/env bash
# Runs the Linux and the Windows converter (under Wine) on the same inputs and
# compares every output byte, message and exit status: the example, the edge
# cases, a large generated set of random and awkward records (KFL, table, csv,
# the given and both nodal planes, by file and by standard input and output),
# failures, warnings and usage errors (not the help, which tells each build's
# own options and rules), and a decimal comma from the user's settings.
#   compare_builds.sh LINUX_CONVERTER WINDOWS_CONVERTER.exe WORK_FOLDER [RECORDS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
linux="$(realpath "$1")"
windows="$(realpath "$2")"
work="$(mkdir -p "$3" && cd "$3" && pwd)"
records="${4:-200000}"
wine_run="$root/cmake/wine-run.sh"

rm -rf "$work"
mkdir -p "$work/linux" "$work/windows"
cd "$work"
export LC_ALL=C

python3 "$here/make_mixed_input.py" "$records" mixed.txt
cp "$root/examples/faults.txt" example.txt
cp "$here/edge_cases.txt" edge.txt
printf '10 20 abc\n' > invalid.txt
printf '1 2 3\n1e39 2 3\n' > overflow.txt
printf '4e21 45 90\n' > invalid_op.txt
printf '10 45 4e21\n' > invalid_rake.txt
printf '' > empty.txt
printf '\xef\xbb\xbf10 20 30\n' > bom.txt
printf '1 2 3\n4 5 6\n\x1a garbage\n' > ctrlz.txt
mkdir -p folder

failures=0
cases=0
# Every run takes a second or two; one that takes minutes has hung, and is
# stopped and named instead of holding up the whole comparison.
limit=120
# run NAME ARGS...: both converters in the same folder, standard input from
# $stdin_file (or nothing), outputs named NAME.*; then compared.
run() {
  local name="$1"; shift
  local input=/dev/null
  if [ -n "${stdin_file:-}" ]; then input="$work/$stdin_file"; fi
  set +e
  (cd linux && timeout -k 10 "$limit" "$linux" "$@" < "$input" > "../$name.linux.out" 2> "../$name.linux.err"; echo $? > "../$name.linux.status")
  (cd windows && timeout -k 10 "$limit" "$wine_run" "$windows" "$@" < "$input" > "../$name.windows.out" 2> "../$name.windows.err"; echo $? > "../$name.windows.status")
  set -e
  cases=$((cases + 1))
  local build
  for build in linux windows; do
    if [ "$(cat "$name.$build.status")" = 124 ]; then echo "HUNG: $name ($build, stopped after $limit s): $*"; fi
  done
  local part
  for part in out err status; do
    if ! cmp -s "$name.linux.$part" "$name.windows.$part"; then
      echo "DIFFER: $name ($part): $*"
      diff <(head -c 2000 "$name.linux.$part") <(head -c 2000 "$name.windows.$part") | head -10 || true
      failures=$((failures + 1))
    fi
  done
}
# compare_file NAME FILE: a file each converter wrote into its folder.
compare_file() {
  cases=$((cases + 1))
  if ! cmp -s "linux/$2" "windows/$2"; then
    echo "DIFFER: $1 (file $2)"
    failures=$((failures + 1))
  fi
}

for input in example edge mixed; do
  run "$input-kfl" "../$input.txt"
  run "$input-table" "../$input.txt" --table
  run "$input-file" "../$input.txt" -o "$input.kfl"
  compare_file "$input-file" "$input.kfl"
  # Replacing the file written just before.
  run "$input-replace" "../$input.txt" --table -o "$input.kfl"
  compare_file "$input-replace" "$input.kfl"
  run "$input-csv" "../$input.txt" --format csv
  run "$input-both" "../$input.txt" --plane both
  run "$input-both-csv-file" "../$input.txt" --plane both --format csv -o "$input.csv"
  compare_file "$input-both-csv-file" "$input.csv"
done
stdin_file=mixed.txt run mixed-stdin -
stdin_file=edge.txt run edge-stdin-both-table - --plane both --table
stdin_file=edge.txt run edge-stdin-table - --table
for input in invalid overflow invalid_op invalid_rake empty bom ctrlz; do
  run "$input" "../$input.txt"
  run "$input-file" "../$input.txt" -o "$input.kfl"
  run "$input-both-csv" "../$input.txt" --plane both --format csv
done
run missing ../no-such-file.txt
run folder-input ../folder
run missing-folder ../example.txt -o no/such/folder/out.kfl
run no-arguments
run unknown-option --frobnicate ../example.txt
run two-inputs ../example.txt ../edge.txt
# The help differs by design (the Windows build has no pictures and its own
# regional settings and file rules): each build's tests check their own.
run version --version

# A decimal comma: a locale made for the Linux converter, the user's
# regional setting for the Windows one.
if command -v localedef >/dev/null && printf 'LC_NUMERIC\ndecimal_point ","\nthousands_sep "."\ngrouping 3;3\nEND LC_NUMERIC\n' > comma.def &&
   localedef -c -f UTF-8 -i "$work/comma.def" "$work/xx_XX.UTF-8" >/dev/null 2>&1 || [ -f "$work/xx_XX.UTF-8/LC_NUMERIC" ]; then
  wine_reg() { "$wine_run" reg add 'HKCU\Control Panel\International' /v sDecimal /d "$1" /f >/dev/null 2>&1; }
  wine_reg ","
  set +e
  (cd linux && LOCPATH="$work" LC_ALL=xx_XX.UTF-8 "$linux" ../edge.txt --table > ../comma.linux.out 2> ../comma.linux.err; echo $? > ../comma.linux.status)
  (cd windows && "$wine_run" "$windows" ../edge.txt --table > ../comma.windows.out 2> ../comma.windows.err; echo $? > ../comma.windows.status)
  set -e
  wine_reg "."
  cases=$((cases + 1))
  if ! cmp -s comma.linux.out comma.windows.out || ! grep -q ',' comma.linux.out; then
    echo "DIFFER: decimal comma"
    failures=$((failures + 1))
  fi
else
  echo "compare_builds: no locale with a decimal comma could be made; that case is left out"
fi

echo "compare_builds: $cases cases, $records generated records, $failures differences"
[ "$failures" -eq 0 ]
