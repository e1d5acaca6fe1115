#!/usr/bin/env bash
# Makes the Windows icons from the XPM pictures of the Qt layer: 32 by 32
# pixels, 16 colours, transparent where the picture is. Run again after the
# pictures change (ImageMagick's convert).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
xpm="$here/../../qt/icons"
for name in application_icon window_icon; do
  convert "$xpm/$name.xpm" -colors 16 "$here/$name.ico"
done
