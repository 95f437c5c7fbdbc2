#!/usr/bin/env bash
# Draws the sign-in page's images with ImageMagick:
#  btn_debug.png  35x34 RGBA: a purple insect (body, head, six legs, feelers) on a rounded
#                 light-purple tile, drawn at four times the size and scaled down for smooth edges.
#  noise.png      800x600 8-bit grey noise around mid-grey, values held to 24..226. The seed is
#                 fixed so that the file only changes when this script does.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/src/qml/image"

convert -size 140x136 xc:none \
    -fill '#E6DAF7' -draw 'roundrectangle 2,2 137,133 26,26' \
    -stroke '#6A3FB5' -strokewidth 7 -fill none \
    -draw 'line 52,62 24,46' -draw 'line 88,62 116,46' \
    -draw 'line 48,80 20,80' -draw 'line 92,80 120,80' \
    -draw 'line 52,98 26,116' -draw 'line 88,98 114,116' \
    -draw 'line 62,34 50,14' -draw 'line 78,34 90,14' \
    -stroke none -fill '#6A3FB5' \
    -draw 'ellipse 70,84 24,34 0,360' -draw 'circle 70,40 70,26' \
    -stroke '#E6DAF7' -strokewidth 4 -draw 'line 70,58 70,116' \
    -resize 35x34! "PNG32:$out/btn_debug.png"

# Gaussian noise strong enough to reach both ends, then 0..255 mapped onto 24..226.
convert -size 800x600 -seed 7 xc:gray50 -attenuate 3 +noise Gaussian -colorspace Gray \
    +level 9.4118%,88.6275% -depth 8 -define png:color-type=0 -define png:bit-depth=8 "$out/noise.png"
