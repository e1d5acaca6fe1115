#!/usr/bin/env bash
# Counts the instructions of the converter with each speed route switched off
# and with all routes on, with callgrind (one run each on 2 threads, 1,000,000
# records, plain KFL and both planes as csv): a figure that the load of other
# work on the cores leaves alone. Times come from bench/route_pairs.sh.
# The converter must be built from commit 20f7d30 with
# bench/route_switches.patch applied, which switches routes off by
# PELVARO_OFF (BlockScanner, RecordChecks, DoubleSine, SineCache) and sets the
# threads by PELVARO_THREADS (see docs/performance.md, "Speed routes"; the
# first round's routes were switched in commit 7824f38 with that commit's
# version of the patch).
#   bash bench/route_instructions.sh BIN_DIR "VARIANT ..."
set -euo pipefail
bin="$1"; variants=(base $2)
work="$(mktemp -d "${TMPDIR:-/tmp}/pelvaro-instructions.XXXXXX")"
trap 'rm -rf "$work"' EXIT
"$bin/pelvaro-make-input" 1000000 "$work/in.txt"
for c in kfl csv; do
  args=(); [ "$c" = csv ] && args=(--plane both --format csv)
  for v in "${variants[@]}"; do
    off="$v"; [ "$v" = base ] && off=""
    PELVARO_OFF="$off" PELVARO_THREADS=2 valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" \
      "$bin/pelvaro-convert" "$work/in.txt" -o "$work/out" "${args[@]}" 2> /dev/null
    echo "$c $v $(awk '/^summary:|^totals:/ { print $2; exit }' "$work/cg.out")"
    rm -f "$work/out" "$work/cg.out"
  done
done
