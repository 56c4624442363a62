#!/usr/bin/env bash
# Renders the program's icon into the PNG sizes of the hicolor theme. The PNGs
# are committed, so the build needs no SVG renderer; run this after changing an
# SVG (needs rsvg-convert, Debian's librsvg2-bin). The smallest sizes come from
# a drawing of their own on a 16-pixel grid, which stays sharp where the large
# drawing would blur.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
  source=vellorin.svg
  if [ "$size" -eq 16 ] || [ "$size" -eq 32 ]; then
    source=vellorin-16.svg
  fi
  mkdir -p "hicolor/${size}x${size}/apps"
  rsvg-convert --width "$size" --height "$size" "$source" -o "hicolor/${size}x${size}/apps/vellorin.png"
done
