#!/usr/bin/env bash
# Times the Open of pelvaro.exe under Xvfb and Wine on a generated file (a
# million records by default): from the Enter in the open dialog until the
# caption names the file and the status bar gives the count, then Ctrl+End
# to the last row and its repaint. The times include polling the windows
# (about 0.1 s).
#   bash bench/windows_desktop_open.sh [LINUX_BUILD] [WINDOWS_BUILD] [RECORDS]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
linux_build=$(realpath "${1:-build}")
windows_build=$(realpath "${2:-build-windows}")
records="${3:-1000000}"
work=$(mktemp -d)
export WINEPREFIX="$windows_build/tests/windows/desktop-wine/wineprefix"
unset PELVARO_WINE_HOME
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
"$linux_build/bin/pelvaro-make-input" "$records" "$work/big.txt"
for number in $(seq 92 160); do [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] || break; done
Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$number"
sleep 1
cmake/wine-run.sh reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
cmake/wine-run.sh reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
wineserver -k 2>/dev/null || true
sleep 0.5
(cd "$work" && "$root/cmake/wine-run.sh" "$windows_build/bin/pelvaro.exe" >/dev/null 2>&1) &
pids+=($!)
probe="$windows_build/bin/window_probe.exe"
windows() { "$root/cmake/wine-run.sh" "$probe" 2>/dev/null | tr -d '\r'; }
until windows | grep -q $'^PelvaroFormTollivar\tPelvaro\t'; do sleep 0.2; done
xdotool windowfocus "$(xdotool search --name 'Wine desktop' | head -1)" 2>/dev/null || true
sleep 1
xdotool key --delay 80 alt+f o
until windows | grep -q 'Open data file in NIED format'; do sleep 0.2; done
xdotool type --delay 10 "Z:$(printf '%s' "$work/big.txt" | tr '/' '\\')"
sleep 0.3
start=$(date +%s.%N)
xdotool key Return
until windows | grep -q "Number of Data = $records"; do sleep 0.05; done
opened=$(date +%s.%N)
xdotool key ctrl+End
sleep 0.5
import -window root "$work/end.png" 2>/dev/null || true
awk -v a="$opened" -v b="$start" -v n="$records" 'BEGIN { printf "Open of %d records in pelvaro.exe under Wine: %.2f s\n", n, a - b }'
