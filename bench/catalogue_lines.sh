#!/usr/bin/env bash
# Memory and time of the catalogue reader on long lines: one data line of
# millions of fields, one long field (plain and quoted, the quoted one with
# its line ends inside) and a header of millions of columns. Prints wall time
# and peak memory of each run of the converter (catalogue -> KFL).
#   bash bench/catalogue_lines.sh [build]
set -euo pipefail
build="${1:-build}"
converter="$(realpath "$build/bin/pelvaro-convert")"
work="$(mktemp -d /tmp/pelvaro-lines-XXXXXX)"
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import sys
w = sys.argv[1]
def write(name, text):
    with open(f"{w}/{name}", "w") as f: f.write(text)
write("fields-5MB.csv", "strike,dip,rake\n10,20,30" + ",1" * 2_500_000 + "\n")
write("fields-40MB.csv", "strike,dip,rake\n10,20,30" + ",1" * 20_000_000 + "\n")
write("header-5MB.csv", "strike,dip,rake" + ",x" * 2_500_000 + "\n10,20,30\n")
write("field-40MB.csv", "strike,dip,rake,id\n10,20,30," + "x" * 40_000_000 + "\n")
write("plain-60MB.csv", "strike,dip,rake,id\n10,20,30," + "x" * 60_000_000 + "\n")
write("quoted-60MB.csv", "strike,dip,rake,id\n10,20,30,\"" + ("x" * 999 + "\n") * 60_000 + "\"\n")
PY
printf '%-18s %8s %10s\n' case "wall s" "peak MB"
for name in fields-5MB fields-40MB header-5MB field-40MB plain-60MB quoted-60MB; do
  /usr/bin/time -f "%e %M" -o "$work/time" "$converter" "$work/$name.csv" --header -o "$work/out.kfl"
  read -r wall kb < "$work/time"
  printf '%-18s %8s %10.1f\n' "$name" "$wall" "$(echo "$kb / 1024" | bc -l)"
done
