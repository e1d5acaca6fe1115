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
      wine wineboot -i >/dev/null 2>&1 9>&- || true
      # The Japanese faces the programs name, from the IPA fonts (Debian's
      # fonts-ipafont-gothic); the system's dialog font links to them for
      # the Japanese texts of the errors.
      reg="$(dirname "$WINEPREFIX")/.pelvaro-fonts.reg"
      printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
        '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]' \
        '"ＭＳ Ｐゴシック"="IPAPGothic"' '"ＭＳ ゴシック"="IPAGothic"' '"MS PGothic"="IPAPGothic"' '' \
        '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]' \
        '"Tahoma"=hex(7):69,00,70,00,61,00,67,00,70,00,2e,00,74,00,74,00,66,00,00,00,00,00' \
        '"MS Shell Dlg"=hex(7):69,00,70,00,61,00,67,00,70,00,2e,00,74,00,74,00,66,00,00,00,00,00' \
        '"MS Shell Dlg 2"=hex(7):69,00,70,00,61,00,67,00,70,00,2e,00,74,00,74,00,66,00,00,00,00,00' \
        '"Arial"=hex(7):69,00,70,00,61,00,67,00,70,00,2e,00,74,00,74,00,66,00,00,00,00,00' \
        | iconv -f UTF-8 -t UTF-16 >"$reg"
      wine regedit /S "$reg" >/dev/null 2>&1 9>&- || true
      touch "$WINEPREFIX/.pelvaro-ready"
    fi
  ) 9>"$(dirname "$WINEPREFIX")/.wineprefix.lock"
fi
exec wine "$@"
