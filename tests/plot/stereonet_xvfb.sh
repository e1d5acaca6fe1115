#!/usr/bin/env bash
# Runs the desktop program's Stereonet window on a virtual X display as a
# user would: a file opened from the File menu, View > Stereonet from the
# keyboard, the kinds chosen in turn, and each picture saved through the
# dialog, then compared byte for byte with the converter's picture of the
# same file and kind. Screenshots land in the output folder; look at them.
# A manual check, not part of CTest.
#   bash tests/plot/stereonet_xvfb.sh [BUILD_DIR] [OUT_DIR]     # from the project root
# Needs Xvfb, openbox, xdotool, x11-utils and imagemagick (scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=$(realpath "${1:-build}")
out=$(realpath -m "${2:-$build/stereonet-session}")
program="$build/bin/pelvaro"
converter="$build/bin/pelvaro-convert"
[ -x "$program" ] && [ -x "$converter" ] || { echo "stereonet_xvfb: programs not built in $build" >&2; exit 1; }
mkdir -p "$out"
rm -f "$out"/*.png

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

display=":${XVFB_DISPLAY_NUMBER:-98}"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "stereonet_xvfb: Xvfb did not start" >&2; exit 1; }
openbox >"$out/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done

fail() {
  import -window root "$out/failure.png" 2>/dev/null || true
  echo "stereonet_xvfb: $*" >&2
  exit 1
}
step=0
shot() {
  step=$((step + 1))
  sleep 0.6
  import -window root "$out/$(printf '%02d' "$step")-$1.png"
}
pattern() { printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\.*^$]/\\&/g')"; }
wait_title() {
  window_id=""
  for _ in $(seq 400); do
    window_id=$(xdotool search --onlyvisible --limit 1 --name "$(pattern "$1")" 2>/dev/null | head -n 1) || true
    [ -n "$window_id" ] && break
    sleep 0.1
  done
  [ -n "$window_id" ] || fail "no window '$1' appeared"
  sleep 0.3
  xdotool mousemove --window "$window_id" "${2:-30}" "${3:-30}" 2>/dev/null || true
  xdotool windowactivate --sync "$window_id" 2>/dev/null || xdotool windowfocus "$window_id" 2>/dev/null || true
  sleep 0.3
}
wait_gone() {
  for _ in $(seq 200); do
    xdotool search --onlyvisible --name "$(pattern "$1")" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "window '$1' did not close"
}
wait_file() { for _ in $(seq 100); do [ -s "$1" ] && return 0; sleep 0.1; done; fail "$1 was not written"; }

cp "$root/examples/faults.txt" "$work/faults.txt"
(cd "$work" && LC_ALL=C.UTF-8 exec "$program") >"$out/pelvaro.log" 2>&1 &
app=$!
pids+=("$app")

wait_title "Pelvaro" 300 200
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key o
wait_title "Open data file in NIED format"
xdotool type --delay 20 "$work/faults.txt"
xdotool key Return
wait_title "Pelvaro  [ faults.txt ]" 300 200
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
    xdotool windowactivate --sync "$stereonet_id" 2>/dev/null || true
    xdotool key --clearmodifiers alt+p
    wait_title "Save picture"
    xdotool key ctrl+a
    xdotool type --delay 20 "$work/window-$kind.$ending"
    xdotool key Return
    wait_gone "Save picture"
    wait_file "$work/window-$kind.$ending"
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
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key o
wait_title "Open data file in NIED format"
xdotool key ctrl+a
xdotool type --delay 20 "$work/one.txt"
xdotool key Return
wait_title "Pelvaro  [ one.txt ]" 300 200
shot second-open

xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key x
code=0
wait "$app" || code=$?
echo "stereonet_xvfb: pelvaro ended with exit code $code; screenshots in $out"
[ "$code" -eq 0 ]
