#!/bin/sh
# Draws the installer's side picture, side.bmp, for its last page: the game's icon under the About picture's
# dusk sky, at the 164 x 314 that NSIS's pages give it.
set -eu
cd "$(dirname "$0")"
# BMP3 with no colour space block: the older format that Windows's own picture control reads.
"${CONVERT:-convert}" -size 164x314 'gradient:#26307a-#f08a4b' \
    ../resources/icons/hicolor/128x128/apps/org.divavadi.Divavadi.png -geometry +18+60 -composite \
    -type TrueColor -define bmp:format=bmp3 -define bmp3:alpha=false BMP3:side.bmp
