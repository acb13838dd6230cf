#!/usr/bin/env bash
# divavadi.exe under Wine with Windows's DPI setting (LogPixels) at twice 96: alone, the window comes at twice
# its size and nothing is said; with QT_SCALE_FACTOR=7 the two would make 14, so the setting is ignored with
# one line and the window comes at 7. Alt+X ends each with 0.
# usage: wine_desktop_dpi.sh PATH-TO-divavadi.exe
set -euo pipefail
here=$(dirname "$0")
source "$here/../harness/x-session.sh"
source "$here/wine-session.sh"
exe=${1:?usage: wine_desktop_dpi.sh PATH-TO-divavadi.exe}

# Wine keeps a window within the screen: this one holds the window at 7 (1848 wide), not at 14 (3696).
start_xvfb -screen 0 2400x2400x24
start_window_manager
start_wine
"$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >"$WORK_DIR/reg.log" 2>&1 ||
    fail "could not set LogPixels: $(cat "$WORK_DIR/reg.log")"
"$WINESERVER" -w

# run_case NAME WIDTH LINES [HOST-ENVIRONMENT...]: Wine passes WINEQT_X on to the game as QT_X.
run_case() {
    local name=$1 width=$2 lines=$3
    shift 3
    GAME_LOG=$WORK_DIR/game.log
    env "$@" "$WINE" "$exe" >"$GAME_LOG" 2>&1 &
    GAME_PID=$!
    WINDOW=$(wine_window divavadi.exe "$MAIN_TITLE" 60) || exit 1
    eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
    [[ "$WIDTH" -eq "$width" ]] || fail "$name: window width $WIDTH, expected $width: $(cat "$GAME_LOG")"
    local said
    said=$(grep -c '^divavadi: the Windows DPI setting=192 is ignored: ' "$GAME_LOG" || true)
    [[ "$said" -eq "$lines" ]] || fail "$name: $said lines about the DPI setting, expected $lines: $(cat "$GAME_LOG")"
    xdotool windowfocus --sync "$WINDOW"
    xdotool key alt+x
    wait_for_exit 20
    [[ "$EXIT_CODE" -eq 0 ]] || fail "$name: Alt+X ended the game with $EXIT_CODE"
    printf '%-34s width %4d, %s\n' "$name" "$WIDTH" "$(cat "$GAME_LOG")"
}

run_case "DPI 192"                       528  0
run_case "DPI 192, QT_SCALE_FACTOR=7"    1848 1 WINEQT_SCALE_FACTOR=7
home_left_alone
