#!/usr/bin/env bash
# Runs the desktop program on a virtual X display as a user would: the File
# menu from the keyboard, a file opened and saved through the dialogs, the
# About window, Exit. Screenshots of each step land in the output folder; look
# at them. A manual check, not part of CTest.
#   bash tests/ui/xvfb_session.sh [BUILD_DIR] [OUT_DIR]     # from the project root
# Needs Xvfb, twm, xdotool and imagemagick (scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=$(realpath "${1:-build}")
out=$(realpath -m "${2:-$build/xvfb-session}")
program="$build/bin/pelvaro"
[ -x "$program" ] || { echo "xvfb_session: $program not built" >&2; exit 1; }
mkdir -p "$out"
rm -f "$out"/*.png

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

display=":${XVFB_DISPLAY_NUMBER:-99}"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "xvfb_session: Xvfb did not start" >&2; exit 1; }

# A window manager for title bars; windows go where they ask to be.
cat >"$work/twmrc" <<'RC'
RandomPlacement
UsePPosition "on"
NoGrabServer
DecorateTransients
TitleFont "-misc-fixed-bold-r-normal--13-*-*-*-*-*-iso8859-1"
MenuFont "fixed"
IconFont "fixed"
ResizeFont "fixed"
IconManagerFont "fixed"
Color { BorderColor "gray40" TitleBackground "steelblue" TitleForeground "white" }
RC
twm -f "$work/twmrc" >"$out/twm.log" 2>&1 &
pids+=($!)
sleep 0.5

step=0
shot() {
  step=$((step + 1))
  sleep 0.4
  import -window root "$out/$(printf '%02d' "$step")-$1.png"
}
pattern() { printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\.*^$]/\\&/g')"; }
# Waits until a window with exactly this title is shown, then gives it the
# keyboard: twm's focus follows the pointer.
wait_title() {
  window_id=""
  for _ in $(seq 150); do
    # A search can fail while windows come and go: try again.
    window_id=$(xdotool search --onlyvisible --limit 1 --name "$(pattern "$1")" 2>/dev/null | head -n 1) || true
    [ -n "$window_id" ] && break
    sleep 0.1
  done
  [ -n "$window_id" ] || { echo "xvfb_session: no window '$1' appeared" >&2; exit 1; }
  sleep 0.3
  xdotool mousemove --window "$window_id" "${2:-30}" "${3:-30}" 2>/dev/null || true
  xdotool windowfocus "$window_id" 2>/dev/null || true
  sleep 0.2
}
wait_gone() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "$(pattern "$1")" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  echo "xvfb_session: window '$1' did not close" >&2
  return 1
}

cp "$root/examples/faults.txt" "$work/faults.txt"
(cd "$work" && LC_ALL=C.UTF-8 exec "$program") >"$out/pelvaro.log" 2>&1 &
app=$!
pids+=("$app")

main_title="Pelvaro"
focus_main() { wait_title "$main_title" 300 200; }
focus_main
shot start

# File > Open from the keyboard, the path typed into the dialog.
xdotool key --clearmodifiers alt+f
shot file-menu
xdotool key o
wait_title "Open data file in NIED format"
shot open-dialog
xdotool type --delay 20 "$work/faults.txt"
xdotool key Return
main_title="Pelvaro  [ faults.txt ]"
focus_main
shot loaded
# The main window alone, with its frame, as docs/screenshot.png shows it.
import -frame -window "$window_id" "$out/main-window.png"

# File > Save: a name without extension gets .kfl.
xdotool key --clearmodifiers alt+f
xdotool key s
wait_title "Save data in KFL format"
xdotool type --delay 20 "$work/converted"
shot save-dialog
xdotool key Return
wait_gone "Save data in KFL format"
focus_main
for _ in $(seq 50); do [ -s "$work/converted.kfl" ] && break; sleep 0.1; done
if cmp -s "$work/converted.kfl" "$root/examples/faults.kfl"; then
  echo "xvfb_session: saved file matches examples/faults.kfl"
else
  echo "xvfb_session: saved file differs from examples/faults.kfl" >&2
  exit 1
fi

# A missing file typed into the open dialog: the message box.
xdotool key --clearmodifiers alt+f
xdotool key o
wait_title "Open data file in NIED format"
xdotool key ctrl+a
xdotool type --delay 20 "$work/missing.txt"
xdotool key Return
# The box has the application title as caption: the program file's name.
app_title=$(basename "$program")
app_title="${app_title%%.*}"
app_title="${app_title:0:1}$(printf '%s' "${app_title:1}" | tr '[:upper:]' '[:lower:]')"
wait_title "$app_title"
shot invalid-data-format
xdotool key Return
wait_gone "$app_title"
focus_main

# About from the menu bar, Ok by Enter.
xdotool key --clearmodifiers alt+a
wait_title "Tollivar"
shot about
xdotool key Return
wait_gone "Tollivar"
focus_main

# Exit.
xdotool key --clearmodifiers alt+f
xdotool key x
code=0
wait "$app" || code=$?
echo "xvfb_session: pelvaro ended with exit code $code; screenshots in $out"
[ "$code" -eq 0 ]
