#!/usr/bin/env bash
# The real binary on Xvfb under a Russian keyboard layout: the menus' & access keys and Alt+X, pressed as
# a player presses them, with the layout switched from English to Russian.
set -euo pipefail
source "$(dirname "$0")/../harness/x-session.sh"
binary=${1:?usage: e2e_access_keys.sh PATH-TO-divavadi PATH-TO-press_keys}
press_keys=${2:?usage: e2e_access_keys.sh PATH-TO-divavadi PATH-TO-press_keys}

start_xvfb
setxkbmap -layout us,ru
group=$("$press_keys" group 1)
[[ "$group" -eq 1 ]] || fail "the Russian layout group is not active (group $group)"

# Keys are named by their English letters: on the Russian layout b is И, y Н, w Ц, v М, g П, j О, d В.
keys() { "$press_keys" "$@"; }
wait_menus() {
    for _ in $(patience 100); do
        [[ $(menus_open) -eq $1 ]] && return 0
        sleep 0.05
    done
    fail "$2: $(menus_open) menus open, expected $1"
}
wait_gone() {
    for _ in $(patience 100); do
        [[ -z $(xdotool search --onlyvisible --name "$1" 2>/dev/null) ]] && return 0
        sleep 0.05
    done
    fail "$2"
}
focus_main() { xdotool windowfocus --sync "$WINDOW"; }

start_game "$binary"
focus_main
start=$(window_image)

keys alt+b
wait_menus 1 "Alt+И did not open the Игра menu"
keys y
wait_menus 0 "Н did not close the menu"
for _ in $(patience 100); do
    [[ $(window_image) != "$start" ]] && break
    sleep 0.05
done
[[ $(window_image) != "$start" ]] || fail "Alt+И, Н did not deal a new game"

keys alt+b w v
wait_window "$COLOR_TITLE_PATTERN" 5 >/dev/null || fail "Alt+И, Ц, М did not open the colour chooser"
keys Escape
wait_gone "$COLOR_TITLE_PATTERN" "Escape did not close the colour chooser"

focus_main
keys alt+g j
about=$(wait_window "$ABOUT_TITLE_PATTERN" 5) || fail "Alt+П, О did not open the About window"
xdotool windowfocus --sync "$about"
keys Escape
wait_gone "$ABOUT_TITLE_PATTERN" "Escape did not hide the About window"
kill -0 "$GAME_PID" 2>/dev/null || fail "Escape on the About window ended the game"

# The context menu's access keys: О is its About item.
focus_main
xdotool mousemove --window "$WINDOW" 20 100 click 3
wait_menus 1 "a right click did not open the context menu"
keys j
wait_window "$ABOUT_TITLE_PATTERN" 5 >/dev/null || fail "О in the context menu did not open the About window"
focus_main

keys alt+b d
wait_for_exit 5
[[ "$EXIT_CODE" -eq 0 ]] || fail "Alt+И, В ended the game with exit code $EXIT_CODE"

# Alt+X is the key of X whatever the layout makes of it (Ч on the Russian one).
start_game "$binary"
focus_main
keys alt+x
wait_for_exit 5
[[ "$EXIT_CODE" -eq 0 ]] || fail "Alt+X under the Russian layout ended the game with exit code $EXIT_CODE"
echo "access keys under the Russian layout: Alt+И Н dealt, Alt+И Ц М chose colour, Alt+П О and the menu's О opened About, Escape hid it, Alt+И В and Alt+X exit 0"
