#!/usr/bin/env bash
# Nonsense arguments from an AT-SPI client to the real binary, on a private Xvfb with openbox and the
# accessibility bus: the game lives through every call in every state and plays on (atspi_arguments.py);
# raw D-Bus messages of every wrong signature get D-Bus errors, forged registry news is not heard, and a
# registry killed and started again finds the game (atspi_messages.py).
set -euo pipefail
source "$(dirname "$0")/../harness/x-session.sh"
source "$(dirname "$0")/screen-reader-session.sh"
binary=${1:?usage: e2e_atspi_arguments.sh PATH-TO-divavadi PATH-TO-solve_board}
solver=${2:?usage: e2e_atspi_arguments.sh PATH-TO-divavadi PATH-TO-solve_board}

start_xvfb
start_openbox
start_session_bus
start_accessibility_bus
# The game in the C locale, whatever the caller's, so that Qt's own texts are the English ones.
LC_ALL=C.UTF-8 start_game "$binary"

"$PYTHON" "$(dirname "$0")/atspi_arguments.py" "$solver" "$WINDOW" "$GAME_PID" ||
    fail "a call with a nonsense argument ended the game or stopped its play$(
        kill -0 "$GAME_PID" 2>/dev/null || { wait "$GAME_PID" || echo " (its exit status: $?)"; })"

xdotool windowactivate --sync "$WINDOW"
keys alt+x
wait_for_exit 5
[[ "$EXIT_CODE" -eq 0 ]] || fail "Alt+X ended the game with exit code $EXIT_CODE"
