#!/usr/bin/env bash
# Runs the desktop program on a virtual X display under a real window manager
# (openbox, which honours size hints and maximise) as a user would: the File
# menu from the keyboard, a file opened and saved through the dialogs, the
# window dragged, maximised and restored, a range copied, the About window and
# the message box centred by their frames, a file dropped, Exit. Screenshots
# of each step land in the output folder; look at them. A manual check, not
# part of CTest.
#   bash tests/programs/desktop/xvfb_session.sh [BUILD_DIR] [OUT_DIR]     # from the project root
# Needs Xvfb, openbox, xdotool, x11-utils, xclip and imagemagick
# (scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/../../.."
root=$(pwd)
build=$(realpath "${1:-build}")
out=$(realpath -m "${2:-$build/xvfb-session}")
program="$build/bin/pelvaro"
drag_source="$build/bin/pelvaro-drag-source"
[ -x "$program" ] || { echo "xvfb_session: $program not built" >&2; exit 1; }
[ -x "$drag_source" ] || { echo "xvfb_session: $drag_source not built" >&2; exit 1; }
mkdir -p "$out"
rm -f "$out"/*.png

name=xvfb_session
default_display=99
screen_w=1024
screen_h=768
# The window manager, openbox, with its own defaults: title bars, a handle to
# drag, double-click on the title to maximise.
# shellcheck source=../../support/x_session.sh
source "$root/tests/support/x_session.sh"

# The outer frame of a client window: "x y width height".
frame_of() {
  local x y w h l r t b
  read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print x, y, w, h}')
  read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}
client_size() { xwininfo -id "$1" | awk '/^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print w "x" h}'; }
# The frame's centre lies on the screen's centre (to the pixel that integer
# halves allow).
expect_centred() {
  local x y w h dx dy
  read -r x y w h < <(frame_of "$1")
  dx=$((2 * x + w - screen_w)); dy=$((2 * y + h - screen_h))
  [ "${dx#-}" -le 1 ] && [ "${dy#-}" -le 1 ] || fail "$2 frame at $x,$y ${w}x$h is not centred"
  echo "xvfb_session: $2 frame ${w}x$h at $x,$y, centred"
}

# Neither the message box nor the About window can be minimised: the window
# manager offers no minimise, and a request to minimise changes nothing.
expect_unminimisable() {
  if xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_MINIMIZE; then
    fail "$2 offers minimise: $(xprop -id "$1" _NET_WM_ALLOWED_ACTIONS _NET_WM_WINDOW_TYPE)"
  fi
  xdotool windowminimize "$1"; sleep 0.5
  xwininfo -id "$1" | grep -q IsViewable || fail "$2 was minimised"
  echo "xvfb_session: $2 offers no minimise and stays when asked to minimise"
  # The keyboard back to it for what follows.
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null || true
  sleep 0.3
}

cp "$root/examples/faults.txt" "$work/faults.txt"
(cd "$work" && LC_ALL=C.UTF-8 exec "$program") >"$out/pelvaro.log" 2>&1 &
app=$!
pids+=("$app")

main_title="Pelvaro"
focus_main() { wait_title "$main_title" 300 200; }
focus_main
main_id=$window_id
shot start

# The window's class is the one the desktop entry names.
wm_class=$(xprop -id "$main_id" WM_CLASS | sed 's/.*= //; s/.*, //; s/"//g')
entry_class=$(sed -n 's/^StartupWMClass=//p' "$root/src/programs/desktop/pelvaro.desktop")
[ "$wm_class" = "$entry_class" ] || fail "window class '$wm_class', desktop entry '$entry_class'"
echo "xvfb_session: window class $wm_class as in the desktop entry"
read -r fx fy fw fh < <(frame_of "$main_id")
[ "$fx,$fy" = "191,120" ] || fail "main window frame at $fx,$fy, not 191,120"
designed=$(client_size "$main_id")
xprop -id "$main_id" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_MAXIMIZE_HORZ || fail "maximise not offered"

# Dragging the frame's corner larger and smaller leaves the size as it is.
for d in 1 -1; do
  xdotool mousemove $((fx + fw - 3)) $((fy + fh - 2)); sleep 0.2
  xdotool mousedown 1; sleep 0.2
  for _ in 1 2 3 4 5; do xdotool mousemove_relative -- $((d * 30)) $((d * 20)); sleep 0.1; done
  [ "$d" = 1 ] && shot dragging
  xdotool mouseup 1; sleep 0.4
  [ "$(client_size "$main_id")" = "$designed" ] || fail "dragging the frame changed the size to $(client_size "$main_id")"
done
echo "xvfb_session: dragging the frame keeps ${designed}"

# Maximise by a double click on the title bar, restore the same way.
xdotool mousemove $((fx + 150)) $((fy + 8)) click --repeat 2 --delay 80 1; sleep 0.8
xprop -id "$main_id" _NET_WM_STATE | grep -q MAXIMIZED_HORZ || fail "not maximised"
maximised=$(client_size "$main_id")
[ "$maximised" != "$designed" ] || fail "maximised, but still $designed"
shot maximised
xdotool mousemove 300 8 click --repeat 2 --delay 80 1; sleep 0.8
[ "$(client_size "$main_id")" = "$designed" ] || fail "restored to $(client_size "$main_id"), not $designed"
read -r fx2 fy2 _ _ < <(frame_of "$main_id")
[ "$fx2,$fy2" = "191,120" ] || fail "restored frame at $fx2,$fy2"
echo "xvfb_session: maximised to $maximised, restored to $designed at 191,120"
focus_main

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

# A range selected by the keyboard (Strike to Faz of records 1 and 2) and
# copied: tab-separated lines, as the converter's table prints them.
xdotool key --clearmodifiers shift+Right shift+Right shift+Right shift+Down
shot selection
expected=$(sed -n 2,3p "$root/examples/faults.table.tsv" | cut -f2-5)
# Ctrl+C and the keyboard's Copy key.
for key in ctrl+c XF86Copy; do
  printf 'before' | xclip -selection clipboard
  xdotool key --clearmodifiers "$key"
  sleep 0.3
  copied=$(xclip -o -selection clipboard)
  [ "$copied" = "$expected" ] || fail "$key copied '$copied', expected '$expected'"
  echo "xvfb_session: $key copied the selected range"
done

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
box_id=$window_id
expect_centred "$box_id" "message box"
shot invalid-data-format
expect_unminimisable "$box_id" "message box"
xdotool key Return
wait_gone "$app_title"
focus_main

# About from the menu bar, Ok by Enter.
xdotool key --clearmodifiers alt+a
wait_title "Tollivar"
about_id=$window_id
expect_centred "$about_id" "About window"
shot about
expect_unminimisable "$about_id" "About window"
# The main window active again: About brings the About window back to the
# front, with the focus.
focus_main
xdotool key --clearmodifiers alt+a
sleep 0.5
[ "$(xdotool getactivewindow)" = "$about_id" ] || fail "About did not activate the shown About window"
echo "xvfb_session: About activates the About window that is shown already"
xdotool key Return
wait_gone "Tollivar"
focus_main

# Two files dragged from another program onto the table: the first opens.
cp "$root/examples/faults.txt" "$work/dropped.txt"
"$drag_source" "$work/dropped.txt" "$work/faults.txt" >"$out/drag-source.log" 2>&1 &
pids+=($!)
wait_title "drag source"
source_id=$window_id
read -r sx sy sw sh < <(frame_of "$source_id")
read -r mx my mw mh < <(frame_of "$main_id")
xdotool mousemove $((sx + sw / 2)) $((sy + sh / 2)); sleep 0.2
xdotool mousedown 1; sleep 0.2
tx=$((mx + 200)); ty=$((my + 150))
for i in $(seq 1 10); do
  xdotool mousemove $((sx + sw / 2 + (tx - sx - sw / 2) * i / 10)) $((sy + sh / 2 + (ty - sy - sh / 2) * i / 10))
  sleep 0.05
done
sleep 0.3
xdotool mouseup 1
main_title="Pelvaro  [ dropped.txt ]"
focus_main
shot dropped
echo "xvfb_session: the dropped file opened"

# Exit.
xdotool key --clearmodifiers alt+f
xdotool key x
code=0
wait "$app" || code=$?
echo "xvfb_session: pelvaro ended with exit code $code; screenshots in $out"
[ "$code" -eq 0 ]
