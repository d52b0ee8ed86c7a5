#!/usr/bin/env bash
# Renders the program's icon (data/icons/hicolor/scalable/apps/*.svg) into the PNG sizes of the
# hicolor theme beside it. Run after changing the SVG; needs rsvg-convert (package librsvg2-bin).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
icons="$root/data/icons/hicolor"
svg="$icons/scalable/apps/example.kelvaro.Kelvaro.svg"
for size in 16 22 24 32 48 64 128 256 512; do
    mkdir -p "$icons/${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" "$svg" -o "$icons/${size}x${size}/apps/example.kelvaro.Kelvaro.png"
done
