# The virtual desktop of the desktop program's window sessions, sourced by
# tests/programs/desktop/*_xvfb.sh: a scratch folder, Xvfb with openbox on the display
# XVFB_DISPLAY_NUMBER (else the session's default), and the steps a session
# waits and looks with. The caller sets name (for messages), out (the
# screenshots' folder) and default_display before sourcing it, and may set
# screen_w and screen_h (1280 by 1024 unless it does).
work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

display=":${XVFB_DISPLAY_NUMBER:-$default_display}"
screen_w=${screen_w:-1280}
screen_h=${screen_h:-1024}
Xvfb "$display" -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "$name: Xvfb did not start" >&2; exit 1; }
openbox >"$out/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done

fail() {
  import -window root "$out/failure.png" 2>/dev/null || true
  echo "$name: $*" >&2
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
# File > Open from the keyboard, the path typed into the dialog over the name
# it remembers; waits for the main window titled with the file's name.
open_from_file_menu() {
  xdotool key --clearmodifiers alt+f
  sleep 0.3
  xdotool key o
  wait_title "Open data file in NIED format"
  xdotool key ctrl+a
  xdotool type --delay 20 "$1"
  xdotool key Return
  wait_title "Pelvaro  [ $(basename "$1") ]" 300 200
}
# save_through_dialog WINDOW KEY TITLE PATH: in the window, the key that opens
# the save dialog titled TITLE, the path typed into it; waits for the file.
save_through_dialog() {
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  xdotool key --clearmodifiers "$2"
  wait_title "$3"
  xdotool key ctrl+a
  xdotool type --delay 20 "$4"
  xdotool key Return
  wait_gone "$3"
  wait_file "$4"
}
