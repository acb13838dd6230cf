#!/usr/bin/env bash
# divavadi.exe's command line under Wine: --help, -h, /? and --version answered with what holds on Windows, on
# the standard output when there is one and in a message box when there is none (as from a shortcut); options
# Windows's Qt does not read refused in one line with exit code 2; Qt's options in each spelling taking effect.
# usage: wine_command_line.sh PATH-TO-divavadi.exe PATH-TO-message_box.exe
set -euo pipefail
here=$(dirname "$0")
source "$here/../harness/x-session.sh"
source "$here/wine-session.sh"
exe=${1:?usage: wine_command_line.sh PATH-TO-divavadi.exe PATH-TO-message_box.exe}
message_box=${2:?usage: wine_command_line.sh PATH-TO-divavadi.exe PATH-TO-message_box.exe}

start_xvfb
start_window_manager
start_wine

checked=0
passed() {
    printf '%-36s %s\n' "$1" "$2"
    checked=$((checked + 1))
}

# run ARGS...: divavadi.exe from a terminal, its output in out and err, its exit code in CODE.
run() {
    CODE=0
    timeout -s KILL 60 "$WINE" "$exe" "$@" >"$WORK_DIR/out" 2>"$WORK_DIR/err" </dev/null || CODE=$?
    tr -d '\r' <"$WORK_DIR/out" >"$WORK_DIR/out.txt"
}

# answered NAME EXPECTED-FILE ARGS...: exit 0, exactly that text on stdout, nothing on stderr.
answered() {
    local name=$1 expected=$2
    shift 2
    run "$@"
    [[ $CODE -eq 0 ]] || fail "$name: exit code $CODE, expected 0; stderr: $(cat "$WORK_DIR/err")"
    [[ ! -s "$WORK_DIR/err" ]] || fail "$name: printed on stderr: $(cat "$WORK_DIR/err")"
    cmp -s "$expected" "$WORK_DIR/out.txt" || fail "$name: stdout is"$'\n'"$(cat "$WORK_DIR/out.txt")"$'\n'"expected"$'\n'"$(cat "$expected")"
    passed "$name" "exit 0: $(head -n 1 "$WORK_DIR/out.txt")"
}

# refused NAME PHRASE ARGS...: exit 2 and the one line naming what was typed, nothing on stdout, no window.
refused() {
    local name=$1 expected="divavadi: $2; 'divavadi --help' lists the options"
    shift 2
    run "$@"
    [[ $CODE -eq 2 ]] || fail "$name: exit code $CODE, expected 2; stderr: $(cat "$WORK_DIR/err")"
    [[ ! -s "$WORK_DIR/out" ]] || fail "$name: printed on stdout: $(cat "$WORK_DIR/out")"
    [[ "$(tr -d '\r' <"$WORK_DIR/err")" == "$expected" ]] || fail "$name: stderr is '$(cat "$WORK_DIR/err")', expected '$expected'"
    passed "$name" "exit 2: $(cat "$WORK_DIR/err")"
}

# in_box NAME EXPECTED-FILE ARGS...: started with no standard handles, the text comes in a box titled Divavadi;
# answered, the game ends with 0.
in_box() {
    local name=$1 expected=$2
    shift 2
    timeout -s KILL 90 "$WINE" "$message_box" "$exe" "$@" >"$WORK_DIR/box" 2>&1 </dev/null || fail "$name: $(cat "$WORK_DIR/box")"
    tr -d '\r' <"$WORK_DIR/box" >"$WORK_DIR/box.txt"
    { echo "title: Divavadi"; cat "$expected"; echo "exit 0"; } >"$WORK_DIR/box.expected"
    cmp -s "$WORK_DIR/box.expected" "$WORK_DIR/box.txt" \
        || fail "$name: the box and the exit were"$'\n'"$(cat "$WORK_DIR/box.txt")"$'\n'"expected"$'\n'"$(cat "$WORK_DIR/box.expected")"
    passed "$name" "a box titled Divavadi, answered: exit 0"
}

# What holds on Windows: /? among the options, no -display (Qt's X11 plugin is not there), no manual page.
cat >"$WORK_DIR/help" <<'TEXT'
Usage: divavadi [Qt options]
The sliding fifteen puzzle: click the tiles next to the empty cell to put
them back in order, 1 to 15. The game's windows are in Russian.

Options:
  -h, --help, /?  print this help and exit
  -v, --version   print the version and exit

Qt's own options, such as -platform NAME, -style STYLE and
-qwindowgeometry WIDTHxHEIGHT+X+Y, are passed on to Qt.
TEXT
run --version
version=$(cat "$WORK_DIR/out.txt")
[[ "$version" =~ ^divavadi\ [0-9]+\.[0-9]+[^[:space:]]*$ ]] || fail "--version printed '$version'"
printf '%s\n' "$version" >"$WORK_DIR/version"

#          name                     expected              arguments
answered   "--help"                 "$WORK_DIR/help"      --help
answered   "-h"                     "$WORK_DIR/help"      -h
answered   "/?"                     "$WORK_DIR/help"      '/?'
answered   "--version"              "$WORK_DIR/version"   --version
answered   "-v after a Qt option"   "$WORK_DIR/version"   -style=fusion -v
in_box     "--help, no console"     "$WORK_DIR/help"      --help
in_box     "/?, no console"         "$WORK_DIR/help"      '/?'
in_box     "--version, no console"  "$WORK_DIR/version"   --version

#          name                     the phrase                                arguments
refused    "-display, X11's"        "unknown option '-display'"               -display :0
refused    "--visual=, X11's"       "unknown option '--visual'"               --visual=0x21
refused    "unknown"                "unknown option '--frobnicate'"           --frobnicate
refused    "--=x"                   "unknown option '--=x'"                   --=x
refused    "--platform="            "empty value after '--platform'"          --platform=
refused    "an argument"            "unexpected argument 'board.txt'"         board.txt

# started NAME TITLE ARGS...: the game's window maps, titled TITLE (its UTF-8 title, which Wine writes right in
# any locale), and the close message ends the game with 0; X and Y are where the window was.
started() {
    local name=$1 title=$2 id="" seen
    shift 2
    GAME_LOG=$WORK_DIR/game.log
    "$WINE" "$exe" "$@" >"$GAME_LOG" 2>&1 &
    GAME_PID=$!
    for _ in $(seq 1200); do
        id=$(xdotool search --onlyvisible --class '^divavadi\.exe$' 2>/dev/null | head -n1 || true)
        [[ -n "$id" ]] && break
        kill -0 "$GAME_PID" 2>/dev/null || fail "$name: the game ended: $(cat "$GAME_LOG")"
        sleep 0.05
    done
    [[ -n "$id" ]] || fail "$name: no window of the game's within 60 s"
    seen=$(LC_ALL=C.UTF-8 xprop -id "$id" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
    [[ "$seen" == "$title" ]] || fail "$name: the window is titled '$seen', expected '$title'"
    eval "$(xdotool getwindowgeometry --shell "$id" | grep -E '^[XY]=')"
    "$WINE" taskkill /im divavadi.exe >/dev/null 2>&1 || true
    wait_for_exit 20
    [[ "$EXIT_CODE" -eq 0 ]] || fail "$name: the close message ended the game with $EXIT_CODE"
    passed "$name" "'$seen' at $X,$Y; closed: exit 0"
}

# Each spelling of -qwindowgeometry puts the window where the two words do, away from the centre it takes
# without them; each of -qwindowtitle names it.
started "no option"                    "$MAIN_TITLE"
centre="$X,$Y"
started "-qwindowgeometry +30+40"      "$MAIN_TITLE" -qwindowgeometry +30+40
placed="$X,$Y"
[[ "$placed" != "$centre" ]] || fail "-qwindowgeometry +30+40 left the window at the centre, $centre"
for spelling in -qwindowgeometry=+30+40 --qwindowgeometry=+30+40; do
    started "$spelling"                "$MAIN_TITLE" "$spelling"
    [[ "$X,$Y" == "$placed" ]] || fail "$spelling put the window at $X,$Y, the two words at $placed"
done
# An ASCII title: Wine reads its own command line in the locale's character set, none in the C locale.
started "-qwindowtitle Puzzle"         Puzzle -qwindowtitle Puzzle
for spelling in -qwindowtitle=Puzzle --qwindowtitle=Puzzle; do
    started "$spelling"                Puzzle "$spelling"
done

# A platform that is not built in: each spelling reaches Qt, which cannot start it and says so in a box of its
# own (Qt does so on Windows when there is no console), and the game ends with 1; no window opens.
for spelling in "-platform minimal" -platform=minimal --platform=minimal; do
    # shellcheck disable=SC2086
    timeout -s KILL 150 "$WINE" "$message_box" "$exe" $spelling >"$WORK_DIR/box" 2>&1 </dev/null || fail "$spelling: $(cat "$WORK_DIR/box")"
    tr -d '\r' <"$WORK_DIR/box" >"$WORK_DIR/box.txt"
    grep -q 'no Qt platform plugin could be initialized' "$WORK_DIR/box.txt" && [[ "$(tail -n 1 "$WORK_DIR/box.txt")" == "exit 1" ]] \
        || fail "$spelling: the box and the exit were"$'\n'"$(cat "$WORK_DIR/box.txt")"
    passed "$spelling" "Qt's box: $(sed -n 2p "$WORK_DIR/box.txt" | cut -c1-40)...; exit 1"
done
echo "wine command line: all $checked cases as expected"
