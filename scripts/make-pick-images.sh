#!/usr/bin/env bash
# Draws the picking goods table's sample thumbnail with ImageMagick:
#  btn_max_normal.png  24x24 RGBA: a green disc, drawn at four times the size and scaled down
#                      for smooth edges.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/src/qml/image"
convert -size 96x96 xc:none -fill '#2ECC71' -draw 'circle 48,48 48,4' \
    -resize 24x24 "PNG32:$out/btn_max_normal.png"
