# The game on a private X server, for the tests, the benchmarks and the scripts: an Xvfb, the game started on
# it, its windows found and its About window opened as a player does. Sourced; sets WORK_DIR, DISPLAY,
# GAME_PID and WINDOW. Cleans up on exit.

# Qt's own colour chooser, in English unless Qt's translations are installed and the locale is Russian.
COLOR_TITLE='Select Color'
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/patience.sh"
source "$(dirname "${BASH_SOURCE[0]}")/own-font-cache.sh"

# What the scripts know of the game: the windows' titles and the play-again question, the spoken texts, the
# client area below the menu bar, the board's cells and the help's pace, as every Linux build writes them to
# facts.sh at its top from the code that owns them (tests/harness/print_facts.cpp). DIVAVADI_FACTS names the
# file; else a test run by CTest reads its own build's, above its working folder, and a script run in the tree
# the newest build's.
HARNESS_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
facts_file() {
    [[ -n "${DIVAVADI_FACTS:-}" ]] && { echo "$DIVAVADI_FACTS"; return 0; }
    local folder=$PWD newest= file
    while [[ "$folder" != / ]]; do
        [[ -f "$folder/CMakeCache.txt" && -f "$folder/facts.sh" ]] && { echo "$folder/facts.sh"; return 0; }
        folder=$(dirname "$folder")
    done
    for file in "$HARNESS_ROOT"/build/*/facts.sh; do
        [[ -f "$file" && ( -z "$newest" || "$file" -nt "$newest" ) ]] && newest=$file
    done
    echo "$newest"
}
# Each title also as a pattern for xdotool search --name.
title_pattern() { printf '^%s$' "$(printf '%s' "$1" | sed 's/[].[*^$\\]/\\&/g')"; }
# load_facts FILE: the facts, each exported for the Python clients too, and the titles' patterns.
load_facts() {
    [[ -f "$1" ]] || fail "no facts.sh of a build of the game (${1:-none found}): build the tree first"
    set -a
    # shellcheck source=/dev/null
    source "$1"
    set +a
    MAIN_TITLE_PATTERN=$(title_pattern "$MAIN_TITLE")
    HELP_TITLE_PATTERN=$(title_pattern "$HELP_TITLE")
    ABOUT_TITLE_PATTERN=$(title_pattern "$ABOUT_TITLE")
    JOKE_TITLE_PATTERN=$(title_pattern "$JOKE_TITLE")
    COLOR_TITLE_PATTERN=$(title_pattern "$COLOR_TITLE")
}
export COLOR_TITLE
# A script that builds the game itself (fresh-machine.sh, in a root of its own) loads them once it has.
[[ -n "${DIVAVADI_FACTS_LATER:-}" ]] || load_facts "$(facts_file)"
# cell_centre CELL: the middle of board cell CELL (0..15), as "X Y" in the client area.
cell_centre() {
    echo "$(( BOARD_ORIGIN + CELL_SIZE * ($1 % BOARD_SIDE) + CELL_SIZE / 2 ))" \
        "$(( BOARD_ORIGIN + CELL_SIZE * ($1 / BOARD_SIDE) + CELL_SIZE / 2 ))"
}

# Under set -e a failing kill would end the trap early and turn the script's status into 1: what is to
# be killed may have gone already (the X server of a case that takes it down, say).
cleanup() {
    [[ -n "${GAME_PID:-}" ]] && { kill "$GAME_PID" 2>/dev/null || true; }
    [[ -n "${BELLS_PID:-}" ]] && { kill "$BELLS_PID" 2>/dev/null || true; }
    [[ -n "${XVFB_PID:-}" ]] && { kill "$XVFB_PID" 2>/dev/null || true; }
    [[ -n "${WORK_DIR:-}" ]] && rm -rf "$WORK_DIR"
    return 0
}
trap cleanup EXIT

WORK_DIR=$(mktemp -d)
export DBUS_SESSION_BUS_ADDRESS=disabled:
export XDG_RUNTIME_DIR="$WORK_DIR"
unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME
# Run from a Wayland session, a Qt program would go to that compositor instead of the private Xvfb.
unset WAYLAND_DISPLAY XDG_SESSION_TYPE

# start_xvfb [XVFB-OPTION...]: -displayfd picks a free display; -noreset keeps the server up between clients.
start_xvfb() {
    exec 3>"$WORK_DIR/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp "$@" >"$WORK_DIR/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for _ in $(patience 100); do
        [[ -s "$WORK_DIR/display" ]] && break
        sleep 0.05
    done
    exec 3>&-
    [[ -s "$WORK_DIR/display" ]] || fail "Xvfb did not start: $(cat "$WORK_DIR/xvfb.log")"
    DISPLAY=":$(head -n1 "$WORK_DIR/display")"
    export DISPLAY
}

# wait_for_window_manager LOG: returns once a window manager manages the screen (it has set
# _NET_SUPPORTING_WM_CHECK), failing with LOG when none does in time.
wait_for_window_manager() {
    for _ in $(patience 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.05
    done
    fail "the window manager did not start: $(cat "$1")"
}

# wait_window TITLE-REGEX [SECONDS]: prints the id of a visible window with that title, waiting up to
# SECONDS (default 10) times WAIT_PATIENCE and failing at once when the game has ended meanwhile (its output:
# GAME_LOG).
wait_window() {
    local id= seconds=$(( ${2:-10} * WAIT_PATIENCE ))
    for _ in $(seq $((seconds * 20))); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        if [[ -n "${GAME_PID:-}" ]] && ! kill -0 "$GAME_PID" 2>/dev/null; then
            fail "the game ended while waiting for a window titled $1: $(tail -n 20 "${GAME_LOG:-$WORK_DIR/game.log}" 2>/dev/null)"
        fi
        sleep 0.05
    done
    fail "no window titled $1 within $seconds s"
}

# start_game BINARY, or start_game env VARIABLE=VALUE... BINARY: starts it and waits (up to 10 s) for its main
# window. Through env, not as the function's own assignments, a locale that only LOCPATH finds leaves the
# shell's locale as it is (bash warns of every LC_ALL it cannot set for itself).
start_game() {
    "$@" >"$WORK_DIR/game.log" 2>&1 &
    GAME_PID=$!
    WINDOW=$(wait_window "$MAIN_TITLE_PATTERN") || exit 1
}

# The menu bar's height in the main window: its whole height less the client area's.
menu_height() {
    local height
    height=$(xdotool getwindowgeometry --shell "$WINDOW" | sed -n 's/^HEIGHT=//p')
    echo $(( height - CLIENT_HEIGHT ))
}

# listen_for_bells LISTENER SECONDS: tests/e2e/bell_listener on DISPLAY, writing one line per XKB bell;
# returns once it listens. bell_count then says how many bells it has heard.
listen_for_bells() {
    "$1" "$2" >"$WORK_DIR/bells" 2>&1 &
    BELLS_PID=$!
    for _ in $(patience 200); do
        grep -qx listening "$WORK_DIR/bells" && return 0
        kill -0 "$BELLS_PID" 2>/dev/null || fail "the bell listener ended: $(cat "$WORK_DIR/bells")"
        sleep 0.05
    done
    fail "the bell listener was not listening within $(( 10 * WAIT_PATIENCE )) s"
}
bell_count() { grep -cx bell "$WORK_DIR/bells" || true; }

# menus_open: how many of the game's menus are on screen (a Qt menu is an override-redirect window).
menus_open() {
    local count=0 id
    for id in $(xdotool search --onlyvisible --classname '^divavadi$' 2>/dev/null); do
        grep -q 'Override Redirect State: yes' <<<"$(xwininfo -id "$id" 2>/dev/null)" && count=$((count + 1))
    done
    echo "$count"
}

# open_context_menu: a right click on the board's margin, returning once the menu is on screen; on a loaded
# machine a fixed pause can end before it is, and a key pressed then goes to the board.
open_context_menu() {
    local before
    before=$(xdotool search --onlyvisible --class '^Divavadi$' 2>/dev/null | wc -l)
    xdotool mousemove --window "$WINDOW" 20 $(( $(menu_height) + 20 )) click 3
    for _ in $(patience 200); do
        if (( $(xdotool search --onlyvisible --class '^Divavadi$' 2>/dev/null | wc -l) > before )); then
            # The menu takes the keyboard as it maps.
            sleep 0.1
            return 0
        fi
        sleep 0.05
    done
    fail "the context menu did not open within $(( 10 * WAIT_PATIENCE )) s"
}

# keys KEY...: presses each KEY (F2, Return, alt+x) with press_keys, which the tests' PRESS_KEYS names: the key
# that carries the symbol, with only the modifiers named, as a player presses it. xdotool's key instead holds
# whatever modifiers the keymap's first entry for the symbol's level names, and on xkb-data 2.48 (Debian
# testing) that is Alt for a plain F-key: F2 arrives as Alt+F2.
keys() { "${PRESS_KEYS:?PRESS_KEYS names press_keys of the build, tests/e2e/press_keys}" "$@"; }

# answer_joke_box [SECONDS]: waits for the help's closing box (default 10 s), answers it with Return and waits
# until it has gone.
answer_joke_box() {
    local box
    box=$(wait_window "$JOKE_TITLE_PATTERN" "${1:-10}")
    xdotool windowfocus --sync "$box"
    keys Return
    for _ in $(patience 100); do
        xdotool search --onlyvisible --name "$JOKE_TITLE_PATTERN" >/dev/null 2>&1 || break
        sleep 0.05
    done
}

# open_about [SECONDS]: the About command (it has no shortcut) from the context menu, by its access key О
# rather than its place in the menu; sets ABOUT to the About window. О is on no key of the Xvfb's map, so
# xdotool maps it onto a spare key for the press, and a game that reads the press before the new map loses
# it: the menu is then closed and the command given again, up to three times.
open_about() {
    for _ in 1 2; do
        open_context_menu
        xdotool key Cyrillic_o
        for _ in $(patience 40); do
            ABOUT=$(xdotool search --onlyvisible --name "$ABOUT_TITLE_PATTERN" 2>/dev/null | head -n1 || true)
            [[ -n "$ABOUT" ]] && return 0
            sleep 0.05
        done
        keys Escape
        sleep 0.2
    done
    open_context_menu
    xdotool key Cyrillic_o
    ABOUT=$(wait_window "$ABOUT_TITLE_PATTERN" "${1:-10}")
}

# The window's pixels, as a checksum.
window_image() { xwd -silent -id "$WINDOW" | md5sum | cut -d' ' -f1; }
# image_changed_from CHECKSUM: prints the window's checksum once it differs from CHECKSUM, waiting up to 5 s
# times WAIT_PATIENCE for the game to draw; fails (status 1, nothing printed) when it never does.
image_changed_from() {
    local image
    for _ in $(patience 100); do
        image=$(window_image)
        [[ "$image" != "$1" ]] && { echo "$image"; return 0; }
        sleep 0.05
    done
    return 1
}

# wait_for_exit SECONDS: sets EXIT_CODE, fails when the process outlives the limit (times WAIT_PATIENCE).
wait_for_exit() {
    local steps=$(( $1 * 20 * WAIT_PATIENCE ))
    for _ in $(seq "$steps"); do
        kill -0 "$GAME_PID" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$GAME_PID" 2>/dev/null && fail "the game was still running after $(( $1 * WAIT_PATIENCE )) s"
    EXIT_CODE=0
    wait "$GAME_PID" || EXIT_CODE=$?
    GAME_PID=
}
