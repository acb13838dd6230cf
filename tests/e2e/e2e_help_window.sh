#!/usr/bin/env bash
# The real binary on Xvfb: F1's help-wait window as the window manager is told of it (sizeable, no title-bar
# buttons, at its place), the board locked behind it, the joke at the end, and the board free again after it.
set -euo pipefail
source "$(dirname "$0")/../harness/x-session.sh"
binary=${1:?usage: e2e_help_window.sh PATH-TO-divavadi}

start_xvfb
start_game "$binary"
main=$WINDOW
menu_height=$(menu_height)
# Tile 4 stands right of the blank at the start (cell 13).
read -r tile_4_x tile_4_y < <(cell_centre 13)
click_tile_4() { xdotool mousemove --window "$main" "$tile_4_x" $(( menu_height + tile_4_y )) click 1; }

xdotool windowfocus --sync "$main"
start=$(window_image)
keys F1
help=$(wait_window "$HELP_TITLE_PATTERN" 5)
info=$(xwininfo -id "$help")
at="$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info"),$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")"
[[ "$at" == "273,277" ]] || fail "the help window is at $at, expected 273,277"
# Its outer size, 299 x 77, is a 291 x 50 client in the frame of the window system it was drawn for (four-pixel
# borders and a 23-pixel caption); the frame here is the window manager's own, so the client is what is checked.
size="$(awk '/Width:/ {print $NF}' <<<"$info")x$(awk '/Height:/ {print $NF}' <<<"$info")"
[[ "$size" == "291x50" ]] || fail "the help window's client is $size, expected 291x50"

# Motif hints: functions only (flag 1), and of them only move (4) and resize (2): a sizeable frame with
# the window manager's usual decorations, but no close, minimise or maximise button and no system menu.
motif=$(xprop -id "$help" _MOTIF_WM_HINTS)
[[ "$motif" == *"= 0x1, 0x6, 0x0, 0x0, 0x0" ]] || fail "the help window's frame hints are $motif"
hints=$(xprop -id "$help" WM_NORMAL_HINTS)
! grep -q "maximum size" <<<"$hints" || fail "the help window cannot be resized: $hints"

# Locked while the bar fills: the click is lost.
click_tile_4
box=$(wait_window "$JOKE_TITLE_PATTERN" 8)
[[ -z $(xdotool search --onlyvisible --name "$HELP_TITLE_PATTERN" 2>/dev/null) ]] \
    || fail "the help window is still shown beside the joke"
xdotool windowfocus --sync "$box"
keys Return
for _ in $(patience 100); do
    [[ -z $(xdotool search --onlyvisible --name "$JOKE_TITLE_PATTERN" 2>/dev/null) ]] && break
    sleep 0.05
done

# The board behind is seen whole again only now, once drawn: the help window and the box stood over it. Had
# the click moved tile 4, it would never be the start's again.
whole=
for _ in $(patience 100); do
    [[ $(window_image) == "$start" ]] && { whole=1; break; }
    sleep 0.05
done
[[ -n "$whole" ]] || fail "a click on tile 4 moved it while the help window was up"

xdotool windowfocus --sync "$main"
click_tile_4
for _ in $(patience 100); do
    [[ $(window_image) != "$start" ]] && break
    sleep 0.05
done
[[ $(window_image) != "$start" ]] || fail "after the joke a click on tile 4 still did not move it"

keys alt+x
wait_for_exit 5
[[ "$EXIT_CODE" -eq 0 ]] || fail "Alt+X ended the game with exit code $EXIT_CODE"
echo "help window: sizeable without buttons at 273,277, board locked, the joke, board free again"
