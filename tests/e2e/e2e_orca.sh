#!/usr/bin/env bash
# Orca plays the game by ear on a private Xvfb with openbox, in Russian as the game's player has it: started
# after the game, it still finds it; its own flat review keys, pressed as X key events, read the board, step
# along a row and a column and click tiles, each key one click; it says each move's tile and place, the
# refusal, nothing for the blank, and the win with its count, the machine kept busy beside the moves; two
# deals in a row are each read as dealt; About says its texts and gives the board back; every word goes to
# the synthesizer in Russian.
set -euo pipefail
source "$(dirname "$0")/../harness/x-session.sh"
source "$(dirname "$0")/screen-reader-session.sh"
binary=${1:?usage: e2e_orca.sh PATH-TO-divavadi PATH-TO-solve_board}
solver=${2:?usage: e2e_orca.sh PATH-TO-divavadi PATH-TO-solve_board}
command -v orca >/dev/null || fail "orca is missing: scripts/install-deps.sh test installs it"

start_xvfb
start_openbox
start_session_bus
start_accessibility_bus
start_speech
build_russian_locale
start_game env "${RUSSIAN[@]}" "$binary"
start_orca "${RUSSIAN[@]}"

orca_version=$(orca --version 2>/dev/null | grep -o '[0-9][0-9.]*' | head -n1)
"$PYTHON" "$(dirname "$0")/orca_play.py" "$solver" "$SPEECH_FILE" "$WHOLE_FILE" "$VOICES_FILE" "$WINDOW" \
    "$orca_version" \
    || fail "what Orca said, the last lines: $(tail -n 20 "$SPEECH_FILE")"

xdotool windowactivate --sync "$WINDOW"
keys alt+x
wait_for_exit 5
[[ "$EXIT_CODE" -eq 0 ]] || fail "Alt+X ended the game with exit code $EXIT_CODE"
echo "orca $orca_version: every move, refusal and the win heard, the deals read as dealt, About said"
