#!/usr/bin/env bash
# Renders Divavadi's icon drawings into the committed hicolor PNGs and the Windows .ico.
# The build uses the committed files, so this runs only after a drawing changes.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
app_id=org.divavadi.Divavadi

need() {  # need COMMAND DEBIAN-PACKAGE
    command -v "$1" >/dev/null 2>&1 && return
    echo "render-icons: $1 is missing, installing $2" >&2
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    # A fresh machine may have no package lists yet.
    $sudo apt-get install -y "$2" >/dev/null || { $sudo apt-get update && $sudo apt-get install -y "$2" >/dev/null; }
}
need rsvg-convert librsvg2-bin
need convert imagemagick

for size in 16 32 48 64 128 256; do
    # Below 32 px the big drawing's tiles would fall between pixels; the 16 px one is drawn on its own grid.
    source=$here/divavadi.svg
    [ "$size" -lt 32 ] && source=$here/divavadi-16.svg
    out=$here/hicolor/${size}x${size}/apps/$app_id.png
    mkdir -p "$(dirname "$out")"
    rsvg-convert --width "$size" --height "$size" --format png --output "$out" "$source"
    echo "render-icons: $out"
done

# Windows wants a classic 32 x 32, 256-colour icon. Its transparency is a 1-bit mask, so the soft corner alpha is
# cut at half first: without that the writer makes every pixel opaque. -strip keeps reruns byte-identical.
convert "$here/hicolor/32x32/apps/$app_id.png" -strip -channel A -threshold 50% +channel -colors 256 \
    "ico:$here/divavadi.ico"
echo "render-icons: $here/divavadi.ico"
