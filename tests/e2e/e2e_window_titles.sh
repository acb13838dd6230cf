#!/usr/bin/env bash
# The real binary in every kind of locale, the C locale of a bare container first: it starts and ends
# without a word (Qt 6.8 warns of a locale that is not UTF-8 unless the game sets one first), and each
# window's title is right in every property a window manager reads (the legacy WM_NAME, whose character set
# is the C library's, and _NET_WM_NAME), and a search by title finds it.
set -euo pipefail
source "$(dirname "$0")/../harness/x-session.sh"
binary=${1:?usage: e2e_window_titles.sh PATH-TO-divavadi}

# title_of ID PROPERTY: the property's text, decoded in a UTF-8 locale whatever the test runs in.
title_of() {
    LC_ALL=C.UTF-8 xprop -id "$1" "$2" | sed -n "s/^$2([A-Z0-9_]*) = \"\\(.*\\)\"\$/\\1/p"
}

# find_titled TITLE SECONDS: a visible window of the game's whose _NET_WM_NAME (UTF-8 in every locale) is
# TITLE, waiting up to SECONDS times WAIT_PATIENCE; prints its id, or nothing.
find_titled() {
    local candidate
    for _ in $(patience $(( $2 * 20 ))); do
        for candidate in $(xdotool search --onlyvisible --class '^Divavadi$' 2>/dev/null || true); do
            # A menu may close between the search and the look.
            [[ $(title_of "$candidate" _NET_WM_NAME 2>/dev/null) == "$1" ]] && { echo "$candidate"; return 0; }
        done
        sleep 0.05
    done
}

# titled NAME TITLE PATTERN [ID]: the window ID, or the one find_titled finds within 10 s, reads TITLE in
# WM_NAME too, and xdotool's search by name finds it, shown or hidden again by then (the help-wait window
# hides itself when its sequence ends, which on a busy machine can come first). Prints its id.
titled() {
    local id=${4:-$(find_titled "$2" 10)}
    [[ -n "$id" ]] || fail "$case_name: no $1 window titled '$2' in _NET_WM_NAME within $(( 10 * WAIT_PATIENCE )) s"
    local text
    text=$(title_of "$id" WM_NAME)
    [[ "$text" == "$2" ]] || fail "$case_name: the $1 window's WM_NAME reads '$text', expected '$2'"
    xdotool search --name "$3" 2>/dev/null | grep -qx "$id" ||
        fail "$case_name: a search for the title '$2' does not find the $1 window"
    echo "$id"
}

checked=0
# run_in NAME ENV-ARGUMENTS...: the game under `env -u LANG -u LC_ALL -u LC_CTYPE ENV-ARGUMENTS...`.
run_in() {
    case_name=$1
    shift
    env -u LANG -u LC_ALL -u LC_CTYPE "$@" "$binary" >"$WORK_DIR/game.log" 2>&1 &
    GAME_PID=$!
    WINDOW=$(titled main "$MAIN_TITLE" "$MAIN_TITLE_PATTERN")
    [[ $(title_of "$WINDOW" _NET_WM_ICON_NAME) == Divavadi ]] || fail "$case_name: the icon name is not Divavadi"

    xdotool windowfocus --sync "$WINDOW"
    keys F1
    titled help "$HELP_TITLE" "$HELP_TITLE_PATTERN" >/dev/null
    answer_joke_box

    # As open_about does, by the access key, again where the game read the key before xdotool's new key map.
    local about=
    for _ in 1 2 3; do
        open_context_menu
        xdotool key Cyrillic_o
        about=$(find_titled "$ABOUT_TITLE" 3)
        [[ -n "$about" ]] && break
        keys Escape
    done
    titled About "$ABOUT_TITLE" "$ABOUT_TITLE_PATTERN" "$about" >/dev/null

    xdotool windowfocus --sync "$WINDOW"
    keys alt+x
    wait_for_exit 5
    [[ "$EXIT_CODE" -eq 0 ]] || fail "$case_name: Alt+X ended the game with exit code $EXIT_CODE"
    [[ ! -s "$WORK_DIR/game.log" ]] || fail "$case_name: the game wrote:"$'\n'"$(cat "$WORK_DIR/game.log")"
    printf '%-34s %s\n' "$case_name" "quiet; main, help-wait and About windows titled in WM_NAME and _NET_WM_NAME"
    checked=$((checked + 1))
}

start_xvfb
#      name                              locale settings
run_in "none set (a bare container)"
run_in "LC_ALL=C"                        LC_ALL=C
run_in "LANG=POSIX"                      LANG=POSIX
run_in "a locale not installed"          LANG=ru_RU.KOI8-R
run_in "LC_CTYPE=C under LANG=C.UTF-8"   LC_CTYPE=C LANG=C.UTF-8
run_in "LANG=C.UTF-8"                    LANG=C.UTF-8
echo "window titles: right in all $checked locales"
