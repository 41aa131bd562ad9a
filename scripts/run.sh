#!/usr/bin/env bash
# Installs the dependencies, builds the viewer and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
viewer=${ORBELUNE_BUILD_DIR:-build}/src/lib/orbelune-viewer
if [ ! -x "$viewer" ]; then
  echo "The viewer was not built: $viewer is missing (is libwebkit2gtk-4.1-dev installed?)." >&2
  exit 1
fi
sample=${ORBELUNE_BUILD_DIR:-build}/exemple.orbelune
python3 scripts/make-sample-tour.py "$sample"
echo "Sample tour to try: $(realpath "$sample") (open it from the window, or drop it there)."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting the viewer under a virtual display (Xvfb)."
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$viewer"
fi
exec "$viewer"
