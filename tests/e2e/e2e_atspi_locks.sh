#!/usr/bin/env bash
# The real binary's locks through AT-SPI, on a private Xvfb with openbox and the accessibility bus: in every
# locked state the tiles say they cannot be pressed and refuse, and no accessibility action of a window the
# lock covers has an effect (tests/e2e/atspi_locks.py).
set -euo pipefail
source "$(dirname "$0")/../harness/x-session.sh"
source "$(dirname "$0")/screen-reader-session.sh"
binary=${1:?usage: e2e_atspi_locks.sh PATH-TO-divavadi PATH-TO-solve_board}
solver=${2:?usage: e2e_atspi_locks.sh PATH-TO-divavadi PATH-TO-solve_board}

start_xvfb
start_openbox
start_session_bus
start_accessibility_bus
# The game in the C locale, whatever the caller's, so that Qt's own texts are the English ones.
LC_ALL=C.UTF-8 start_game "$binary"

"$PYTHON" "$(dirname "$0")/atspi_locks.py" "$solver" "$WINDOW" || fail "a lock let an action through"

xdotool windowactivate --sync "$WINDOW"
keys alt+x
wait_for_exit 5
[[ "$EXIT_CODE" -eq 0 ]] || fail "Alt+X ended the game with exit code $EXIT_CODE"
