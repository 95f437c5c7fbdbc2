#!/usr/bin/env bash
# Draws the header's close-button images (24x24 with alpha) with ImageMagick: a red disc, the
# disc with a dark red cross when hovered, a darker disc with the cross when pressed. Drawn at
# four times the size and scaled down for smooth edges.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/src/qml/image"
draw() { # file disc-colour [cross-colour]
    local args=(-size 96x96 xc:none -fill "$2" -draw 'circle 48,48 48,4')
    if [ $# -ge 3 ]; then
        args+=(-stroke "$3" -strokewidth 9 -draw 'line 32,32 64,64' -draw 'line 64,32 32,64')
    fi
    convert "${args[@]}" -resize 24x24 "PNG32:$out/$1"
}
draw btn_close_normal.png '#FC5753'
draw btn_close_hovered.png '#FC5753' '#7A1F1C'
draw btn_close_pushed.png '#BF4744' '#5E1715'
