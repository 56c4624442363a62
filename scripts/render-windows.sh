#!/usr/bin/env bash
# Renders the main window (ready, running) and the options window to PNG
# files without a desktop: in the default font, in a larger one, and on a
# screen scaled by 2:
#   scripts/render-windows.sh [OUTDIR]   (default build-render/windows)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-render/windows}
build=${VELLORIN_RENDER_BUILD:-build-render}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" --target vellorin-render-windows
export QT_QPA_PLATFORM=offscreen
"$build/ui/vellorin-render-windows" "$out"
"$build/ui/vellorin-render-windows" "$out/large" "DejaVu Sans,13"
QT_SCALE_FACTOR=2 "$build/ui/vellorin-render-windows" "$out/scaled"
echo "Pictures in $out, $out/large and $out/scaled"
