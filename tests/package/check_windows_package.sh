#!/usr/bin/env bash
# Makes the Windows release zip of a Windows build into a folder of its own,
# lists its contents against the files a release holds, checks README.txt (CR
# LF, the version, the pictures it names are in the zip) and reads the version
# resource and the manifest of both executables back with windres.
#   bash tests/package/check_windows_package.sh BUILD_DIR VERSION WINDRES [EMULATOR]
# With EMULATOR (cmake/wine-run.sh), the converter's commands of README.txt
# are run in the unzipped folder.
set -euo pipefail
build=$(realpath "$1")
version=$2
windres=$3
emulator=${4:-}
work="$build/package-check"
rm -rf "$work"
mkdir -p "$work"
fail() { echo "check_windows_package: $*" >&2; exit 1; }

cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
top="Pelvaro-$version-win64"
zip="$work/out/$top.zip"
[ -f "$zip" ] || fail "no $top.zip in $(ls "$work/out")"

(cd "$work" && cmake -E tar tf "$zip") | grep -v '/$' | LC_ALL=C sort > "$work/contents.txt"
LC_ALL=C sort > "$work/expected.txt" <<LIST
$top/LICENSE.txt
$top/README.txt
$top/bin/pelvaro-convert.exe
$top/bin/pelvaro-stress.exe
$top/bin/pelvaro.exe
$top/docs/windows-screenshot.png
$top/examples/faults.kfl
$top/examples/faults.txt
LIST
diff -u "$work/expected.txt" "$work/contents.txt" || fail "the zip holds other files than a release"

mkdir -p "$work/unzipped"
(cd "$work/unzipped" && cmake -E tar xf "$zip")
root="$work/unzipped/$top"
readme="$root/README.txt"
lines=$(wc -l < "$readme")
crlf=$(grep -c $'\r$' "$readme" || true)
[ "$lines" -gt 0 ] && [ "$lines" = "$crlf" ] || fail "README.txt: $crlf of $lines lines end in CR LF"
head -1 "$readme" | grep -q "Pelvaro $version " || fail "README.txt does not start with the version $version"
grep -q $'\r$' "$root/LICENSE.txt" || fail "LICENSE.txt has no CR LF line ends"
# Every file of the folder that README.txt names (a word with a backslash and
# an extension) is in the zip.
grep -o '[A-Za-z0-9_.-]*\\[A-Za-z0-9_.\\-]*\.[a-z]\{3\}' "$readme" | LC_ALL=C sort -u | while read -r named; do
  [ -f "$root/${named//\\//}" ] || fail "README.txt names $named, which the zip lacks"
done
cmp -s "$root/examples/faults.kfl" "$(dirname "$0")/../../examples/faults.kfl" || fail "examples/faults.kfl differs"
# The converter's commands of README.txt run in the unzipped folder as a
# console would run them, and the first writes the example's KFL.
if [ -n "$emulator" ]; then
  grep -o '^  bin\\pelvaro-convert\.exe [^ ].*' "$readme" | tr -d '\r' | while read -r program arguments; do
    # shellcheck disable=SC2086  # the arguments as the console splits them
    (cd "$root" && "$emulator" "bin/pelvaro-convert.exe" $arguments > "$work/readme-command.out" 2>&1) ||
      { cat "$work/readme-command.out" >&2; fail "README.txt: '$program $arguments' failed"; }
  done
  cmp -s "$root/faults.kfl" "$root/examples/faults.kfl" || fail "README.txt's first command did not write the example's KFL"
fi

# The version resource and the manifest, decompiled by windres.
for program in pelvaro pelvaro-convert pelvaro-stress; do
  rc="$work/$program.rc"
  "$windres" --input-format=coff -i "$root/bin/$program.exe" -O rc -o "$rc" ||
    fail "windres cannot read the resources of $program.exe"
  commas="$(echo "$version" | awk -F. '{ printf "%d,%d,%d,%d", $1, $2, $3, $4 }')"
  want=(
    "FILEVERSION ${commas//,/, *}"
    "PRODUCTVERSION ${commas//,/, *}"
    "VALUE \"FileVersion\", \"$version\""
    "VALUE \"ProductVersion\", \"$version\""
    "VALUE \"ProductName\", \"Pelvaro\""
    "VALUE \"OriginalFilename\", \"$program.exe\""
    "VALUE \"FileDescription\", \"Pelvaro[ a-z]*: focal mechanisms to [ a-zA-Z-]+\""
  )
  # The manifest, as windres quotes it: its identity carries the version; the
  # window asks for the common controls 6 and DPI awareness.
  want+=("\"  <assemblyIdentity type=\"\"win32\"\" name=\"\"Pelvaro\\.[A-Za-z]+\"\" version=\"\"$version(\\.0)*\"\"")
  if [ "$program" = pelvaro ]; then
    want+=("\" *<assemblyIdentity type=\"\"win32\"\" name=\"\"Microsoft\\.Windows\\.Common-Controls\"\" version=\"\"6\\.0\\.0\\.0\"\""
           "\" *<dpiAware [^>]*>true</dpiAware>")
  fi
  for pattern in "${want[@]}"; do
    grep -Eq "^ *$pattern" "$rc" || { cat "$rc" >&2; fail "$program.exe: no line like '$pattern' in its version resource"; }
  done
done
echo "check_windows_package: $top.zip holds $(wc -l < "$work/contents.txt") files; version $version in every program"
