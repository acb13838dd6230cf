#!/usr/bin/env bash
# Plays the real game from start to exit under Valgrind memcheck on a private Xvfb and reports its leaks and memory errors.
# Usage: scripts/leaks.sh   (about a minute; the report and the full log go to build/leaks/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh leaks
export DBUS_SESSION_BUS_ADDRESS=disabled:

cmake --preset debug >/dev/null
cmake --build --preset debug --target divavadi send_wm_delete press_keys
binary=$root/build/debug/divavadi
# The harness's keys press with it.
export PRESS_KEYS=$root/build/debug/tests/e2e/press_keys
send_wm_delete=$root/build/debug/tests/exit/send_wm_delete
out=$root/build/leaks
mkdir -p "$out"
log=$out/memcheck.log

source "$root/tests/harness/x-session.sh"

# Valgrind runs the game some 20-50 times slower: every wait here is long.
wait_gone() {
    for _ in $(seq 600); do
        [[ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null || true)" ]] && return 0
        sleep 0.1
    done
    fail "the window titled $1 stayed open"
}
# Key presses go to the window under focus; without a window manager that has to be set by hand.
keys_to() {
    local window=$1
    shift
    xdotool windowfocus --sync "$window"
    local key
    for key in "$@"; do
        keys "$key"
        sleep 0.15
    done
}

start_xvfb
started=$(date +%s)
valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite,indirect,possible \
    --errors-for-leak-kinds=definite --num-callers=40 --suppressions="$root/scripts/leaks.supp" \
    --log-file="$log" "$binary" >"$out/game.log" 2>&1 &
GAME_PID=$!
GAME_LOG=$log
WINDOW=$(wait_window "$MAIN_TITLE_PATTERN" 60)
echo "leaks: the window mapped after $(($(date +%s) - started)) s under Valgrind"
menu=$(menu_height)

# Clicks on the board's bottom row: tile 4 slides left, tile 1 is refused, then a run of clicks.
xdotool windowfocus --sync "$WINDOW"
for cell in 13 15 12 13 14 15 14 13; do
    read -r x y < <(cell_centre "$cell")
    xdotool mousemove --window "$WINDOW" "$x" $((menu + y)) click 1
    sleep 0.3
done
keys_to "$WINDOW" F2 F2

# Help: the progress sequence runs to its end and its box is answered.
keys_to "$WINDOW" F1
wait_window "$HELP_TITLE_PATTERN" 60 >/dev/null
box=$(wait_window "$JOKE_TITLE_PATTERN" 60)
keys_to "$box" Return
wait_gone "$JOKE_TITLE_PATTERN"
sleep 1

# About, from the context menu, closed with its OK button (the default button).
xdotool windowfocus --sync "$WINDOW"
open_about 60
keys_to "$ABOUT" Return
wait_gone "$ABOUT_TITLE_PATTERN"

# The colour chooser, cancelled; then the default colour.
keys_to "$WINDOW" F3
chooser=$(wait_window "$COLOR_TITLE_PATTERN" 60)
keys_to "$chooser" Escape
wait_gone "$COLOR_TITLE_PATTERN"
keys_to "$WINDOW" shift+F3
sleep 1

# The close button, as a window manager sends it; the leak check runs at exit.
"$send_wm_delete" "$WINDOW"
wait_for_exit 120
code=$EXIT_CODE
echo "leaks: the game ended with exit code $code after $(($(date +%s) - started)) s"
[[ "$code" -eq 0 ]] || fail "exit code $code: $(tail -n 20 "$log")"

# Loss records that pass through the game's own code: its namespace, or main.
own_records=$(awk '
    /are definitely lost in loss record/ { inrecord = 1; own = 0; next }
    inrecord && /divavadi::|\(main\.cpp:/ { own = 1 }
    inrecord && /^==[0-9]+== $/ { if (own) count++; inrecord = 0 }
    END { print count + 0 }' "$log")
summary() { sed -n "s/^==[0-9]*== *$1: *\(.*\)$/\1/p" "$log" | tail -n 1; }
echo "leaks: heap: $(sed -n 's/^==[0-9]*== *total heap usage: \(.*\)$/\1/p' "$log" | tail -n 1)"
echo "leaks: definitely lost: $(summary 'definitely lost')"
echo "leaks: indirectly lost: $(summary 'indirectly lost')"
echo "leaks: possibly lost: $(summary 'possibly lost')"
echo "leaks: still reachable: $(summary 'still reachable')"
echo "leaks: suppressed: $(summary 'suppressed')"
errors=$(sed -n 's/^==[0-9]*== ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' "$log" | tail -n 1)
echo "leaks: memory errors: $errors ($(sed -n 's/^==[0-9]*== ERROR SUMMARY: .*(suppressed: \(.*\))$/\1/p' "$log" | tail -n 1) suppressed)"
echo "leaks: definite leak records through the game's own code: $own_records"
echo "leaks: full log in $log"
[[ "$own_records" -eq 0 && "${errors:-1}" -eq 0 ]]
