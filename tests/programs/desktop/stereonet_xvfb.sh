#!/usr/bin/env bash
# Runs the desktop program's Stereonet window on a virtual X display as a
# user would: a file opened from the File menu, View > Stereonet from the
# keyboard, the kinds chosen in turn, and each picture saved through the
# dialog, then compared byte for byte with the converter's picture of the
# same file and kind. Screenshots land in the output folder; look at them.
# A manual check, not part of CTest.
#   bash tests/programs/desktop/stereonet_xvfb.sh [BUILD_DIR] [OUT_DIR]     # from the project root
# Needs Xvfb, openbox, xdotool, x11-utils and imagemagick (scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/../../.."
root=$(pwd)
build=$(realpath "${1:-build}")
out=$(realpath -m "${2:-$build/stereonet-session}")
program="$build/bin/pelvaro"
converter="$build/bin/pelvaro-convert"
[ -x "$program" ] && [ -x "$converter" ] || { echo "stereonet_xvfb: programs not built in $build" >&2; exit 1; }
mkdir -p "$out"
rm -f "$out"/*.png

name=stereonet_xvfb
default_display=98
# shellcheck source=../../support/x_session.sh
source "$root/tests/support/x_session.sh"
cp "$root/examples/faults.txt" "$work/faults.txt"
(cd "$work" && LC_ALL=C.UTF-8 exec "$program") >"$out/pelvaro.log" 2>&1 &
app=$!
pids+=("$app")

wait_title "Pelvaro" 300 200
open_from_file_menu "$work/faults.txt"
main_id=$window_id
shot loaded

# View > Stereonet from the keyboard.
xdotool key --clearmodifiers alt+v
sleep 0.4
shot view-menu
xdotool key s
wait_title "Stereonet" 300 300
stereonet_id=$window_id
shot stereonet-angelier
import -frame -window "$stereonet_id" "$out/stereonet-window.png"

# Each kind (the first is shown already), saved through the dialog and
# compared with the converter's picture.
kinds=(angelier hoeppener pt)
for index in 0 1 2; do
  kind=${kinds[$index]}
  if [ "$index" -gt 0 ]; then
    xdotool windowactivate --sync "$stereonet_id" 2>/dev/null || true
    xdotool key --clearmodifiers alt+k
    sleep 0.3
    xdotool key Down
    sleep 0.8
    shot "stereonet-$kind"
  fi
  for ending in png svg; do
    save_through_dialog "$stereonet_id" alt+p "Save picture" "$work/window-$kind.$ending"
    "$converter" "$work/faults.txt" -o "$work/converted.kfl" --plot "$work/converter-$kind.$ending" --plot-kind "$kind"
    cmp -s "$work/window-$kind.$ending" "$work/converter-$kind.$ending" ||
      fail "the window's $kind $ending differs from the converter's"
    echo "stereonet_xvfb: saved $kind $ending equals the converter's picture"
  done
  cp "$work/window-$kind.png" "$out/saved-$kind.png"
done

# A second Open updates the window.
printf '0 45 -90\n' >"$work/one.txt"
xdotool windowactivate --sync "$main_id" 2>/dev/null || true
open_from_file_menu "$work/one.txt"
shot second-open

xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key x
code=0
wait "$app" || code=$?
echo "stereonet_xvfb: pelvaro ended with exit code $code; screenshots in $out"
[ "$code" -eq 0 ]
