#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of the build's own, creating
# the prefix on first use (several callers at once wait for one creation).
#   cmake/wine-run.sh PROGRAM.exe [ARGS...]
# WINEPREFIX may name another prefix; by default it is wineprefix in the
# folder of PELVARO_WINE_HOME, or /tmp/pelvaro-wine-$UID.
set -euo pipefail
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installers: the programs need neither.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="${PELVARO_WINE_HOME:-/tmp/pelvaro-wine-$(id -u)}/wineprefix"
fi
if [ ! -f "$WINEPREFIX/.pelvaro-ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.pelvaro-ready" ]; then
      wine wineboot -i >/dev/null 2>&1 || true
      wineserver -w 2>/dev/null || true
      touch "$WINEPREFIX/.pelvaro-ready"
    fi
  ) 9>"$(dirname "$WINEPREFIX")/.wineprefix.lock"
fi
exec wine "$@"
