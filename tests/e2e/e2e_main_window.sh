#!/usr/bin/env bash
# The real binary on Xvfb: its window maps centred and fixed in size with its names and icon, a click and F2
# change the board, Alt+X ends it with 0.
set -euo pipefail
source "$(dirname "$0")/../harness/x-session.sh"
binary=${1:?usage: e2e_main_window.sh PATH-TO-divavadi}

start_xvfb
start_game "$binary"

xprop -id "$WINDOW" WM_CLASS | grep -q '"Divavadi"' || fail "WM_CLASS does not name Divavadi"
xprop -id "$WINDOW" _NET_WM_ICON_NAME | grep -q '"Divavadi"' || fail "the icon name is not Divavadi"
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
[[ "$WIDTH" -eq "$CLIENT_WIDTH" ]] || fail "window width $WIDTH, expected $CLIENT_WIDTH"
menu_height=$(( HEIGHT - CLIENT_HEIGHT ))
(( menu_height > 0 )) || fail "no room for the menu bar: height $HEIGHT"
# Centred on the 1024 x 768 screen; halving an odd margin rounds down.
(( X == (1024 - WIDTH) / 2 )) || fail "window left $X, not centred for width $WIDTH"
(( Y == (768 - HEIGHT) / 2 )) || fail "window top $Y, not centred for height $HEIGHT"
# Fixed size: the window manager is told a minimum and a maximum that are both its own size.
hints=$(xprop -id "$WINDOW" WM_NORMAL_HINTS)
grep -q "program specified minimum size: $WIDTH by $HEIGHT" <<<"$hints" || fail "no fixed minimum size: $hints"
grep -q "program specified maximum size: $WIDTH by $HEIGHT" <<<"$hints" || fail "no fixed maximum size: $hints"

xdotool windowfocus --sync "$WINDOW"
start=$(window_image)

# Tile 4 stands right of the blank at the start (cell 13).
read -r x y < <(cell_centre 13)
xdotool mousemove --window "$WINDOW" "$x" $(( menu_height + y )) click 1
moved=$(image_changed_from "$start") || fail "a click on tile 4 did not change the board"

# The icon follows the first frame, so it may come a moment after the window maps: up to 5 s (times
# WAIT_PATIENCE) for it, in the design's 32 x 32 among others.
icon_found=
for _ in $(patience 100); do
    xprop -id "$WINDOW" _NET_WM_ICON 2>/dev/null | grep -q 'Icon (32 x 32)' && { icon_found=1; break; }
    sleep 0.05
done
[[ -n "$icon_found" ]] || fail "the window has no 32 x 32 icon within $(( 5 * WAIT_PATIENCE )) s"

keys F2
image_changed_from "$moved" >/dev/null || fail "F2 did not change the board"

keys alt+x
wait_for_exit 5
[[ "$EXIT_CODE" -eq 0 ]] || fail "Alt+X ended the game with exit code $EXIT_CODE"
echo "main window: mapped, click moved, F2 shuffled, Alt+X exit 0"
