#!/usr/bin/env bash
# The real binary's command line: --help and --version answered with no display, options it does not know refused
# in one line before any window, and Qt's own options passed on to Qt.
set -euo pipefail
source "$(dirname "$0")/../../scripts/x-session.sh"
binary=${1:?usage: command_line.sh PATH-TO-divavadi}
reap=$(dirname "$0")/reap.pl

checked=0
passed() {
    printf '%-40s %s\n' "$1" "$2"
    checked=$((checked + 1))
}

# answered NAME STDOUT-REGEX ARGS...: exit 0 with no display at all, stdout matching, nothing on stderr.
answered() {
    local name=$1 expected=$2 code=0
    shift 2
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout -s KILL 20 "$binary" "$@" \
        >"$WORK_DIR/out" 2>"$WORK_DIR/err" </dev/null || code=$?
    [[ $code -eq 0 ]] || fail "$name: exit code $code, expected 0; stderr: $(cat "$WORK_DIR/err")"
    [[ ! -s "$WORK_DIR/err" ]] || fail "$name: printed on stderr: $(cat "$WORK_DIR/err")"
    grep -Pzq "$expected" "$WORK_DIR/out" || fail "$name: stdout does not match /$expected/:"$'\n'"$(cat "$WORK_DIR/out")"
    passed "$name" "exit 0: $(head -n 1 "$WORK_DIR/out")"
}

# refused NAME STDERR-LINE-REGEX ARGS...: with a display there to open, the game must still end at once with
# exit code 2 and one line on stderr; a game that had started would run until the timeout killed it (137).
refused() {
    local name=$1 expected=$2 code=0
    shift 2
    timeout -s KILL 10 "$binary" "$@" >"$WORK_DIR/out" 2>"$WORK_DIR/err" </dev/null || code=$?
    [[ $code -eq 2 ]] || fail "$name: exit code $code, expected 2; stderr: $(cat "$WORK_DIR/err")"
    [[ ! -s "$WORK_DIR/out" ]] || fail "$name: printed on stdout: $(cat "$WORK_DIR/out")"
    local lines
    lines=$(wc -l <"$WORK_DIR/err")
    [[ $lines -eq 1 ]] || fail "$name: $lines lines on stderr, expected 1:"$'\n'"$(cat "$WORK_DIR/err")"
    grep -Eq "^divavadi: $expected; 'divavadi --help' lists the options\$" "$WORK_DIR/err" \
        || fail "$name: stderr is '$(cat "$WORK_DIR/err")', expected 'divavadi: $expected; ...--help...'"
    passed "$name" "exit 2: $(cat "$WORK_DIR/err")"
}

# Whether the game has set its own SIGTERM handler, which it does once the application object exists.
catches_sigterm() {
    local mask
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status" 2>/dev/null) || return 1
    [[ -n "$mask" ]] && (( (16#$mask >> 14) & 1 ))
}

# started NAME WAIT ARGS...: the game starts with no DISPLAY in its environment, Qt taking the options; WAIT is
# "window" (its main window must map on the Xvfb) or "handler". SIGTERM must then end it with exit code 143.
started() {
    local name=$1 wait=$2
    shift 2
    rm -f "$WORK_DIR/game.pid" "$WORK_DIR/game.status"
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        perl "$reap" "$WORK_DIR/game.pid" "$WORK_DIR/game.status" "$binary" "$@" >"$WORK_DIR/game.log" 2>&1 &
    local reaper=$!
    for _ in $(seq 100); do
        [[ -s "$WORK_DIR/game.pid" ]] && break
        sleep 0.05
    done
    GAME_PID=$(cat "$WORK_DIR/game.pid")
    if [[ $wait == window ]]; then
        wait_window "$MAIN_TITLE_PATTERN" >/dev/null
    fi
    for _ in $(seq 200); do
        catches_sigterm "$GAME_PID" && break
        [[ -s "$WORK_DIR/game.status" ]] && fail "$name: the game ended: $(cat "$WORK_DIR/game.log")"
        sleep 0.05
    done
    catches_sigterm "$GAME_PID" || fail "$name: no SIGTERM handler after 10 s: $(cat "$WORK_DIR/game.log")"
    kill -TERM "$GAME_PID"
    wait "$reaper" || true
    GAME_PID=
    local code signal
    read -r code signal <"$WORK_DIR/game.status"
    [[ $code -eq 143 && $signal -eq 0 ]] \
        || fail "$name: exit code $code, signal $signal, expected exit 143; output: $(cat "$WORK_DIR/game.log")"
    passed "$name" "started; SIGTERM: exit 143"
}

version_line='^divavadi [0-9]+\.[0-9]+[^\s]*\n$'
help_text='^Usage: divavadi .*\n(.*\n)*  -h, --help .*\n  -v, --version .*\n'
#        name                                 stdout                arguments
answered "--help"                             "$help_text"          --help
answered "-h"                                 "$help_text"          -h
answered "--version"                          "$version_line"       --version
answered "-v"                                 "$version_line"       -v
answered "Qt option, then --version"          "$version_line"       -platform offscreen --version
answered "--version, then Qt option"          "$version_line"       --version -style=fusion

start_xvfb
#        name                                 stderr line                                arguments
refused  "unknown long option"                "unknown option '--frobnicate'"            --frobnicate
refused  "unknown long option with a value"   "unknown option '--size'"                  --size=5
refused  "unknown single-dash word"           "unknown option '-fullscreen'"             -fullscreen
refused  "unknown option after Qt's"          "unknown option '--nonesuch'"              -style fusion --nonesuch
refused  "Qt option without its value"        "missing value after '-platform'"          -platform
refused  "an argument"                        "unexpected argument 'board.txt'"          board.txt

#        name                                 wait     arguments
started  "-display"                           window   -display "$DISPLAY"
started  "-platform offscreen"                handler  -platform offscreen
started  "--platform offscreen"               handler  --platform offscreen
started  "-platform with -style and -reverse" handler  -platform offscreen -style fusion -reverse
started  "-style=NAME, -qwindowgeometry"      window   -display "$DISPLAY" -style=fusion -qwindowgeometry 300x320+10+10
echo "command line: all $checked cases as expected"
