#!/usr/bin/env bash
# Renders the application icon (orbelune.svg) into every size the bundle lists, the Windows and
# macOS icon containers, and the 16 x 16 RGBA pixels of the window icon. Run it after changing
# the drawing and commit the results; the build itself only embeds 16x16.rgba.
set -euo pipefail
cd "$(dirname "$0")"
render() { rsvg-convert --width "$1" --height "$1" --output "$2" orbelune.svg; }
render 16 16x16.png
render 32 32x32.png
render 48 48x48.png
render 64 64x64.png
render 128 128x128.png
render 256 128x128@2x.png
render 512 512x512.png
# Raw pixels: red, green, blue, alpha, rows from the top, no header (16 * 16 * 4 = 1024 bytes).
convert 16x16.png -depth 8 rgba:16x16.rgba
# Stripped of timestamps so that re-running gives the same bytes.
convert 16x16.png 32x32.png 48x48.png 64x64.png 128x128@2x.png -strip icon.ico
python3 make-icns.py icon.icns 128x128.png:ic07 128x128@2x.png:ic08 512x512.png:ic09
rm 16x16.png 48x48.png 64x64.png 512x512.png
