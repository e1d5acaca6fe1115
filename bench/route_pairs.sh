#!/usr/bin/env bash
# Paired timing of one speed route: N pairs of runs of the converter (1,000,000
# records) with all routes on and with VARIANT switched off, one right after
# the other in random order, pinned to CORES; prints the median and quartiles
# of the CPU and wall time ratios. BIN_DIR holds a converter built from commit
# 7824f38 with bench/route_switches.patch (see docs/performance.md).
#   bash bench/route_pairs.sh BIN_DIR N THREADS CORES kfl|csv VARIANT
set -euo pipefail
bin="$1"; n="$2"; t="$3"; cores="$4"; c="$5"; v="$6"
work="$(mktemp -d "${TMPDIR:-/tmp}/pelvaro-pairs.XXXXXX")"
trap 'rm -rf "$work"' EXIT
"$bin/pelvaro-make-input" 1000000 "$work/in.txt"
args=(); [ "$c" = csv ] && args=(--plane both --format csv)
out="$work/runs"
for i in $(seq "$n"); do
  for which in $(printf 'base\n%s\n' "$v" | shuf); do
    off="$which"; [ "$which" = base ] && off=""
    PELVARO_OFF="$off" PELVARO_THREADS="$t" /usr/bin/time -f "%e %U %S" -o "$out.t" taskset -c "$cores" "$bin/pelvaro-convert" "$work/in.txt" -o "$out.o" "${args[@]}"
    read -r w u s < "$out.t"; rm -f "$out.o"
    echo "$i $which $w $(awk -v u=$u -v s=$s 'BEGIN{print u+s}')" >> "$out"
  done
done
python3 - "$out" "$v" "$t" "$c" <<'PY'
import sys,statistics,collections
d=collections.defaultdict(dict)
for l in open(sys.argv[1]):
    i,w,wall,cpu=l.split(); d[i][w]=(float(wall),float(cpu))
rc=[p[sys.argv[2]][1]/p['base'][1]-1 for p in d.values() if len(p)==2]
rw=[p[sys.argv[2]][0]/p['base'][0]-1 for p in d.values() if len(p)==2]
q=lambda a: statistics.quantiles(a,n=4)
print(f"{sys.argv[2]:14} t={sys.argv[3]} {sys.argv[4]} n={len(rc)} cpu {100*statistics.median(rc):+.1f}% (IQR {100*q(rc)[0]:+.1f}..{100*q(rc)[2]:+.1f})  wall {100*statistics.median(rw):+.1f}% (IQR {100*q(rw)[0]:+.1f}..{100*q(rw)[2]:+.1f})")
PY

