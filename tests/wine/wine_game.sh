#!/usr/bin/env bash
# divavadi.exe under Wine on a private Xvfb with openbox, in a prefix of its own: its window maps at the
# design's size, a refused click beeps (Wine turns MessageBeep into an X bell), a click next to the blank
# moves the tile, About shows its picture, Alt+X ends it with 0, and the close message (taskkill) ends it
# with 0 too.
# usage: wine_game.sh PATH-TO-divavadi.exe [PATH-TO-bell_listener]
set -euo pipefail
here=$(dirname "$0")
source "$here/../harness/x-session.sh"
source "$here/wine-session.sh"
exe=${1:?usage: wine_game.sh PATH-TO-divavadi.exe [PATH-TO-bell_listener]}
bell_listener=${2:-}

start_xvfb
start_window_manager
start_wine
echo "game: wineboot -i took $WINEBOOT_SECONDS s"

# The first start in a new prefix is the slow one.
start_game_under_wine() {
    GAME_LOG=$WORK_DIR/game.log
    "$WINE" "$exe" >"$GAME_LOG" 2>&1 &
    GAME_PID=$!
    WINDOW=$(wine_window divavadi.exe "$MAIN_TITLE" 60) || exit 1
}

start_game_under_wine
# Wine's X window is the client area with the menu bar, which Wine draws itself; the frame and the title
# bar are the window manager's.
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
[[ "$WIDTH" -eq "$CLIENT_WIDTH" ]] || fail "window width $WIDTH, expected $CLIENT_WIDTH"
menu_height=$(( HEIGHT - CLIENT_HEIGHT ))
(( menu_height > 0 && menu_height < 40 )) || fail "window height $HEIGHT: no menu bar above a client area of $CLIENT_HEIGHT"

[[ -n "$bell_listener" ]] && listen_for_bells "$bell_listener" 60
xdotool windowfocus --sync "$WINDOW"
# The window repaints as it takes the focus: its picture is the start once two looks agree.
start=$(window_image)
for _ in $(seq 50); do
    sleep 0.1
    again=$(window_image)
    [[ "$again" == "$start" ]] && break
    start=$again
done

# click CELL: on the middle of a board cell.
click() {
    local x y
    read -r x y < <(cell_centre "$1")
    xdotool mousemove --window "$WINDOW" "$x" $(( menu_height + y )) click 1
}
# Start: ... / . 4 7 1 -- the blank on cell 12, tile 4 on 13, tile 1 on 15.
click 15
sleep 0.5
[[ $(window_image) == "$start" ]] || fail "a refused click on tile 1 changed the board"
bells=not-heard
if [[ -n "$bell_listener" ]]; then
    for _ in $(seq 100); do
        (( $(bell_count) >= 1 )) && break
        sleep 0.05
    done
    heard=$(bell_count)
    [[ "$heard" -eq 1 ]] || fail "a refused click on tile 1: $heard bells, expected 1"
    bells=1
fi

click 13
moved=
for _ in $(seq 100); do
    [[ $(window_image) != "$start" ]] && { moved=1; break; }
    sleep 0.05
done
[[ -n "$moved" ]] || fail "a click on tile 4, next to the blank, did not move it"
if [[ -n "$bell_listener" ]]; then
    sleep 0.3
    [[ $(bell_count) -eq 1 ]] || fail "the move of tile 4 rang the bell"
fi

# About from the context menu, by the arrow keys: its access key's Cyrillic keysym is not on the X server's
# keyboard, and Wine maps the keyboard once, at start.
xdotool windowfocus --sync "$WINDOW"
xdotool mousemove --window "$WINDOW" 20 $(( menu_height + 20 )) click 3
sleep 0.5
xdotool key Down Down Return
ABOUT=$(wine_window divavadi.exe "$ABOUT_TITLE" 30) || exit 1
eval "$(xdotool getwindowgeometry --shell "$ABOUT")"
[[ "$WIDTH" -gt 0 ]] || fail "the About window has no size"
# The picture (249 x 162) is scaled into 217 x 153 at 16, 32: its red tile's centre (35, 35) lands at
# 46, 65, the sun's (205, 48) at 194, 77.
red=$(pixel_at "$ABOUT" 46 65)
sun=$(pixel_at "$ABOUT" 194 77)
near "$red" d23c3c || fail "About: the picture's red tile reads $red at 46, 65, expected about d23c3c"
near "$sun" ffd84a || fail "About: the picture's sun reads $sun at 194, 77, expected about ffd84a"

xdotool key alt+x
wait_for_exit 10
[[ "$EXIT_CODE" -eq 0 ]] || fail "Alt+X ended the game with exit code $EXIT_CODE"

# The system's close message: taskkill without /f posts WM_CLOSE to the program's windows.
start_game_under_wine
"$WINE" taskkill /im divavadi.exe >"$WORK_DIR/taskkill.log" 2>&1 || fail "taskkill: $(cat "$WORK_DIR/taskkill.log")"
wait_for_exit 10
[[ "$EXIT_CODE" -eq 0 ]] || fail "the close message ended the game with exit code $EXIT_CODE"

home_left_alone
echo "game: window $CLIENT_WIDTH x $CLIENT_HEIGHT below a $menu_height-pixel menu bar, refused click bells $bells," \
    "tile 4 moved, About shows its picture, Alt+X exit 0, close message exit 0"
