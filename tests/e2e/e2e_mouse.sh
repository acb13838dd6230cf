#!/usr/bin/env bash
# The real binary on Xvfb under the real mouse: the bell the X server hears for refused, legal, blank,
# double and right clicks, and the context menu a right click opens without moving a tile.
set -euo pipefail
source "$(dirname "$0")/../harness/x-session.sh"
binary=${1:?usage: e2e_mouse.sh PATH-TO-divavadi PATH-TO-bell_listener}
bell_listener=${2:?usage: e2e_mouse.sh PATH-TO-divavadi PATH-TO-bell_listener}

start_xvfb
listen_for_bells "$bell_listener" 60

# wait_bells N: until N bells are heard (up to 5 s), then a moment more, so that one too many shows too.
wait_bells() {
    for _ in $(patience 100); do
        (( $(bell_count) >= $1 )) && break
        sleep 0.05
    done
    sleep 0.5
}

start_game "$binary"
menu_height=$(menu_height)
xdotool windowfocus --sync "$WINDOW"

# click CELL [BUTTON [REPEAT]]: on the middle of a board cell.
click() {
    local x y
    read -r x y < <(cell_centre "$1")
    xdotool mousemove --window "$WINDOW" "$x" $(( menu_height + y )) click --repeat "${3:-1}" --delay 60 "${2:-1}"
}
wait_menu() {
    for _ in $(patience 100); do
        [[ $(menus_open) -eq 1 ]] && return 0
        sleep 0.05
    done
    fail "$1: no context menu opened"
}
close_menu() {
    keys Escape
    for _ in $(patience 100); do
        [[ $(menus_open) -eq 0 ]] && return 0
        sleep 0.05
    done
    fail "the context menu stayed open after Escape"
}

# Start: 14 11 3 15 / 5 8 13 6 / 9 12 2 10 / . 4 7 1 -- the blank on cell 12, tile 4 on 13, tile 7 on 14,
# tile 1 on 15.
start=$(window_image)
click 12
click 15
wait_bells 1
heard=$(bell_count)
[[ "$heard" -eq 1 ]] || fail "a click on the blank, then a refused click on tile 1: $heard bells, expected 1"
[[ $(window_image) == "$start" ]] || fail "a click on the blank or a refused click changed the board"

click 13
for _ in $(patience 100); do
    [[ $(window_image) != "$start" ]] && break
    sleep 0.05
done
moved=$(window_image)
[[ "$moved" != "$start" ]] || fail "a click on tile 4 did not move it"
# Tile 4 is now on cell 12, the blank on 13; tile 1 still cannot move.
click 15 1 2
wait_bells 2
heard=$(bell_count)
[[ "$heard" -eq 2 ]] \
    || fail "tile 4 moved, then a double click on tile 1: $heard bells in all, expected 2 (the move none, the double click one)"

# Right clicks open the menu at the pointer and neither ring nor move: tile 1 cannot move, tile 7 could.
click 15 3
wait_menu "a right click on tile 1"
pointer=$(xdotool getmouselocation | sed -E 's/^x:([0-9]+) y:([0-9]+) .*/\1,\2/')
for id in $(xdotool search --onlyvisible --classname '^divavadi$'); do
    info=$(xwininfo -id "$id")
    grep -q 'Override Redirect State: yes' <<<"$info" || continue
    at="$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info"),$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")"
    [[ "$at" == "$pointer" ]] || fail "the context menu opened at $at, the pointer is at $pointer"
done
close_menu
click 14 3
wait_menu "a right click on tile 7"
close_menu
xdotool mousemove --window "$WINDOW" 20 $(( menu_height + 100 )) click 3
wait_menu "a right click on the margin"
close_menu
# The window is painted again where the menu was once the menu has gone; a moved tile never moves back.
for _ in $(patience 100); do
    [[ $(window_image) == "$moved" ]] && break
    sleep 0.05
done
[[ $(window_image) == "$moved" ]] || fail "a right click moved a tile"
click 15
wait_bells 3
heard=$(bell_count)
[[ "$heard" -eq 3 ]] || fail "right clicks, then a refused click: $heard bells in all, expected 3 (the right clicks none)"

keys alt+x
wait_for_exit 5
[[ "$EXIT_CODE" -eq 0 ]] || fail "Alt+X ended the game with exit code $EXIT_CODE"
echo "mouse: refused 1 bell, blank and legal move none, double click on a refused tile 1, right clicks open the menu and ring and move nothing"
