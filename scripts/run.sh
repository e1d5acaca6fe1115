#!/usr/bin/env bash
# Installs what is needed, builds Pelvaro, converts the example file (printing
# its table and writing build/faults.kfl), then starts the desktop program.
#   bash scripts/run.sh            # from the project root
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build="${BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"

"$build/bin/pelvaro-convert" examples/faults.txt --table
"$build/bin/pelvaro-convert" examples/faults.txt -o "$build/faults.kfl"
echo "KFL output written to $build/faults.kfl"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found (DISPLAY is not set): the desktop program was not started." >&2
  echo "Start it from a desktop session with: $build/bin/pelvaro" >&2
  exit 0
fi
exec "$build/bin/pelvaro"
