#!/usr/bin/env bash
# Starts the real game on a private Xvfb and saves screenshots of its windows into docs/screenshots/, or OUT_DIR.
# Usage: scripts/screenshots.sh [OUT_DIR]
set -euo pipefail
out=$(realpath -m "${1:-$(dirname "$0")/../docs/screenshots}")
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
command -v import >/dev/null || scripts/install-deps.sh docs
cmake --preset release >/dev/null
cmake --build --preset release
source tests/harness/x-session.sh

mkdir -p "$out"
start_xvfb
start_game build/release/divavadi
xdotool windowfocus --sync "$WINDOW"
sleep 0.3

import -window "$WINDOW" "$out/main-start.png"
xdotool key F2
sleep 0.3
import -window "$WINDOW" "$out/main-new-game.png"

xdotool key F1
help=$(wait_window "$HELP_TITLE_PATTERN")
sleep 1.5
import -window root -crop "$(xdotool getwindowgeometry --shell "$help" | awk -F= '/WIDTH|HEIGHT|^X|^Y/ {v[$1]=$2} END {printf "%dx%d+%d+%d", v["WIDTH"], v["HEIGHT"], v["X"], v["Y"]}')" "$out/help-wait.png"
wait_window "$JOKE_TITLE_PATTERN" >/dev/null
xdotool key Return
sleep 0.3

xdotool windowfocus --sync "$WINDOW"
open_about
sleep 0.3
import -window "$ABOUT" "$out/about.png"

xdotool key Return
xdotool windowfocus --sync "$WINDOW"
xdotool key alt+x
wait_for_exit 5
ls -l "$out"
