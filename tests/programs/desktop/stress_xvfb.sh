#!/usr/bin/env bash
# Runs the desktop program's Stress inversion window on a virtual X display
# as a user would: STRESSINVERSE's example opened from the File menu, View >
# Stress inversion from the keyboard, the result and each picture saved
# through the dialogs and compared byte for byte with pelvaro-stress's output
# for the same file. Screenshots land in the output folder; look at them.
# A manual check, not part of CTest.
#   bash tests/programs/desktop/stress_xvfb.sh [BUILD_DIR] [OUT_DIR]     # from the project root
# Needs Xvfb, openbox, xdotool, x11-utils and imagemagick (scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/../../.."
root=$(pwd)
build=$(realpath "${1:-build}")
out=$(realpath -m "${2:-$build/stress-session}")
program="$build/bin/pelvaro"
stress="$build/bin/pelvaro-stress"
[ -x "$program" ] && [ -x "$stress" ] || { echo "stress_xvfb: programs not built in $build" >&2; exit 1; }
mkdir -p "$out"
rm -f "$out"/*.png

name=stress_xvfb
default_display=91
# shellcheck source=../../support/x_session.sh
source "$root/tests/support/x_session.sh"
grep -v "^%" "$root/tests/stress/data/West_Bohemia_mechanisms.dat" >"$work/faults.txt"
(cd "$work" && LC_ALL=C.UTF-8 exec "$program") >"$out/pelvaro.log" 2>&1 &
app=$!
pids+=("$app")

wait_title "Pelvaro" 300 200
open_from_file_menu "$work/faults.txt"
main_id=$window_id

# View > Stress inversion from the keyboard.
xdotool key --clearmodifiers alt+v
sleep 0.4
shot view-menu
xdotool key i
wait_title "Stress inversion" 300 300
stress_id=$window_id
sleep 2
shot stress-axes
import -frame -window "$stress_id" "$out/stress-window.png"

# The results in both formats, compared with the program's.
for ending in json txt; do
  save_through_dialog "$stress_id" alt+e "Save results" "$work/window.$ending"
  format=text
  [ "$ending" = json ] && format=json
  "$stress" "$work/faults.txt" --format "$format" -o "$work/program.$ending"
  cmp -s "$work/window.$ending" "$work/program.$ending" || fail "the window's $ending results differ from the program's"
  echo "stress_xvfb: saved $ending results equal the program's"
done

# Each tab's picture, saved and compared with --plot.
keys=(alt+t alt+m alt+r)
kinds=(stress mohr ratio)
for index in 0 1 2; do
  kind=${kinds[$index]}
  xdotool windowactivate --sync "$stress_id" 2>/dev/null || true
  xdotool key --clearmodifiers "${keys[$index]}"
  sleep 0.8
  shot "tab-$kind"
  save_through_dialog "$stress_id" alt+p "Save picture" "$work/window-$kind.png"
  "$stress" "$work/faults.txt" -o "$work/report.txt" --plot "$work/program-$kind.png" --plot-kind "$kind"
  cmp -s "$work/window-$kind.png" "$work/program-$kind.png" || fail "the window's $kind picture differs from the program's"
  echo "stress_xvfb: saved $kind picture equals the program's"
done

# A second Open of many mechanisms, and Cancel pressed while it runs (on a
# fast machine the inversion may end first; the command tests hold Cancel).
for i in $(seq 300); do cat "$work/faults.txt"; done >"$work/many.txt"
xdotool windowactivate --sync "$main_id" 2>/dev/null || true
open_from_file_menu "$work/many.txt"
xdotool windowactivate --sync "$stress_id" 2>/dev/null || true
sleep 0.2
shot running
xdotool key --clearmodifiers alt+c
sleep 1
shot cancelled
echo "stress_xvfb: done; screenshots in $out"
