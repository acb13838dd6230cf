#!/bin/sh
# Draws the About window's picture, about.jpg: a fifteen-puzzle board under a dusk sky.
set -eu
cd "$(dirname "$0")"

# The board: 4 x 4 cells of 30 pixels with 2-pixel gaps from (20, 20); the last cell is the blank.
# The tests look at the red tile's centre (35, 35), the blank's (131, 131) and the sun's (205, 48).
tiles=""
for row in 0 1 2 3; do
    for col in 0 1 2 3; do
        [ "$row$col" = 33 ] && continue
        x=$((20 + 32 * col))
        y=$((20 + 32 * row))
        case "$row$col" in
        00 | 12 | 31) colour='#d23c3c' ;;
        03 | 21) colour='#2f9e8f' ;;
        11 | 23) colour='#f2c230' ;;
        *) colour='#f1e4c8' ;;
        esac
        tiles="$tiles fill '$colour' roundrectangle $x,$y $((x + 29)),$((y + 29)) 4,4"
        # A lighter bevel along the top edge.
        tiles="$tiles fill '#ffffff50' rectangle $((x + 3)),$((y + 2)) $((x + 26)),$((y + 4))"
    done
done

"${CONVERT:-convert}" -size 249x162 'gradient:#26307a-#f08a4b' \
    -draw "fill '#ffd84a' circle 205,48 205,24" \
    -draw "fill '#2d5a3a' polygon 150,162 185,110 215,132 249,96 249,162" \
    -draw "fill '#4a3322' roundrectangle 14,14 152,152 8,8" \
    -draw "$tiles" \
    -strip -colorspace sRGB -type TrueColor -interlace none -sampling-factor 2x2 -quality 90 about.jpg
