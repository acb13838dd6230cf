#!/bin/sh
# Makes the decoder tests' small JPEG fixtures: progressive colour, greyscale and CMYK.
set -eu
cd "$(dirname "$0")"
convert=${CONVERT:-convert}

# Left half red, right half blue: a swapped channel order shows as blue on the left.
"$convert" -size 16x16 xc:'#e02020' -draw "fill '#2040e0' rectangle 8,0 15,15" \
    -strip -colorspace sRGB -type TrueColor -interlace JPEG -sampling-factor 1x1 -quality 95 progressive.jpg
# Dark to light from top to bottom.
"$convert" -size 16x16 gradient:'#202020-#e0e0e0' \
    -strip -colorspace Gray -type Grayscale -interlace none -quality 95 grey.jpg
"$convert" -size 16x16 xc:'#e02020' \
    -strip -colorspace CMYK -interlace none -quality 95 cmyk.jpg
