#!/usr/bin/env bash
# Runs the desktop program's Stress inversion window on a virtual X display
# as a user would: STRESSINVERSE's example opened from the File menu, View >
# Stress inversion from the keyboard, the result and each picture saved
# through the dialogs and compared byte for byte with pelvaro-stress's output
# for the same file. Screenshots land in the output folder; look at them.
# A manual check, not part of CTest.
#   bash tests/plot/stress_xvfb.sh [BUILD_DIR] [OUT_DIR]     # from the project root
# Needs Xvfb, openbox, xdotool, x11-utils and imagemagick (scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=$(realpath "${1:-build}")
out=$(realpath -m "${2:-$build/stress-session}")
program="$build/bin/pelvaro"
stress="$build/bin/pelvaro-stress"
[ -x "$program" ] && [ -x "$stress" ] || { echo "stress_xvfb: programs not built in $build" >&2; exit 1; }
mkdir -p "$out"
rm -f "$out"/*.png

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

display=":${XVFB_DISPLAY_NUMBER:-91}"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "stress_xvfb: Xvfb did not start" >&2; exit 1; }
openbox >"$out/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done

fail() {
  import -window root "$out/failure.png" 2>/dev/null || true
  echo "stress_xvfb: $*" >&2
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

grep -v "^%" "$root/tests/stress/data/West_Bohemia_mechanisms.dat" >"$work/faults.txt"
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
  xdotool windowactivate --sync "$stress_id" 2>/dev/null || true
  xdotool key --clearmodifiers alt+e
  wait_title "Save results"
  xdotool key ctrl+a
  xdotool type --delay 20 "$work/window.$ending"
  xdotool key Return
  wait_gone "Save results"
  wait_file "$work/window.$ending"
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
  xdotool key --clearmodifiers alt+p
  wait_title "Save picture"
  xdotool key ctrl+a
  xdotool type --delay 20 "$work/window-$kind.png"
  xdotool key Return
  wait_gone "Save picture"
  wait_file "$work/window-$kind.png"
  "$stress" "$work/faults.txt" -o "$work/report.txt" --plot "$work/program-$kind.png" --plot-kind "$kind"
  cmp -s "$work/window-$kind.png" "$work/program-$kind.png" || fail "the window's $kind picture differs from the program's"
  echo "stress_xvfb: saved $kind picture equals the program's"
done

# A second Open of many mechanisms, and Cancel pressed while it runs (on a
# fast machine the inversion may end first; the command tests hold Cancel).
for i in $(seq 300); do cat "$work/faults.txt"; done >"$work/many.txt"
xdotool windowactivate --sync "$main_id" 2>/dev/null || true
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key o
wait_title "Open data file in NIED format"
xdotool key ctrl+a
xdotool type --delay 20 "$work/many.txt"
xdotool key Return
wait_title "Pelvaro  [ many.txt ]" 300 200
xdotool windowactivate --sync "$stress_id" 2>/dev/null || true
sleep 0.2
shot running
xdotool key --clearmodifiers alt+c
sleep 1
shot cancelled
echo "stress_xvfb: done; screenshots in $out"
