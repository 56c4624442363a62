#!/usr/bin/env bash
# Renders the main window (ready, running), the options window and the
# folder picker to PNG files without a desktop: in the default font, in a
# larger one, on a screen scaled by 2, and on three small screens where the
# options window at its text-fitted size would not fit (it scrolls there):
#   scripts/render-windows.sh [OUTDIR]   (default build-render/windows)
# Each render says whether every window fits its screen's available area.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-render/windows}
build=${VELLORIN_RENDER_BUILD:-build-render}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" -j "${JOBS:-4}" --target vellorin-render-windows
render=$build/tools/vellorin-render-windows
export QT_QPA_PLATFORM=offscreen
"$render" "$out"
"$render" "$out/large" "DejaVu Sans,13"
QT_SCALE_FACTOR=2 "$render" "$out/scaled"

# screen NAME WIDTH HEIGHT DPI: an offscreen screen of WIDTH x HEIGHT device
# pixels whose desktop asks for DPI (96 = 100 %, 144 = 150 %), as X11 tells
# Qt: the logical DPI, from which Qt takes its scale factor.
screen() {
  local config=$out/$1.json
  mkdir -p "$out"
  printf '{ "screens": [ { "name": "%s", "x": 0, "y": 0, "width": %d, "height": %d,
    "logicalDpi": %d, "logicalBaseDpi": 96, "dpr": 1 } ] }\n' \
    "$1" "$2" "$3" "$4" >"$config"
  QT_QPA_PLATFORM="offscreen:configfile=$config" "$render" "$out/$1"
}
screen 1366x768-150 1366 768 144
screen 1024x768-144dpi 1024 768 144
screen 800x600-96dpi 800 600 96
echo "Pictures in $out and its folders large, scaled, 1366x768-150, 1024x768-144dpi, 800x600-96dpi"
