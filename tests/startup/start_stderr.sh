#!/usr/bin/env bash
# What the real binary says when the application object cannot be made for want of a resource, and what the
# libraries write to stderr meanwhile: under an open-file limit of 4 to 31 one line naming the descriptors and
# exit code 1, never a signal; GLib's g_error (SIGTRAP) while the object is made, brought about by a preloaded
# library that refuses every pipe, ends in one line with GLib's words and exit code 1; and on a start that
# succeeds, the dynamic loader's own lines (LD_DEBUG=files), written while the object is made, reach stderr.
# Usage: start_stderr.sh DIVAVADI NO_WAKEUP_PIPES_LIBRARY
set -euo pipefail
binary=$1
no_pipes=$2
source "$(dirname "$0")/../harness/x-session.sh"
start_xvfb
export FONTCONFIG_FILE
FONTCONFIG_FILE=$(own_font_cache "$WORK_DIR")
failures=0
failed() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run_to_end LOG COMMAND...: the game run to its end (each case's start fails at once); prints the exit code,
# 128 + N for a death by signal N.
run_to_end() {
    local log=$1 rc=0
    shift
    timeout -s KILL 60 "$@" >"$log" 2>&1 || rc=$?
    echo "$rc"
}

for limit in 4 6 7 8 9 16 31; do
    rc=$(run_to_end "$WORK_DIR/limit-$limit.log" prlimit --nofile=$limit:$limit "$binary")
    said=$(cat "$WORK_DIR/limit-$limit.log")
    if [[ "$rc" != 1 || "$said" != "divavadi: cannot start: with the open-file limit at $limit only "*" of the 32 file descriptors it needs are free" ]]; then
        failed "--nofile=$limit: exit code $rc (1 expected, never a signal) and stderr (one line on the descriptors):"$'\n'"$said"
    else
        echo "--nofile=$limit: exit code 1, $said"
    fi
done

# AddressSanitizer's runtime must come first of all the libraries.
asan=$(ldd "$binary" | awk '/libasan/ { print $3 }')
rc=$(run_to_end "$WORK_DIR/no-pipes.log" env LD_PRELOAD="${asan:+$asan:}$no_pipes" "$binary")
said=$(cat "$WORK_DIR/no-pipes.log")
if [[ "$rc" != 1 || "$(wc -l <<<"$said")" != 1 || "$said" != "divavadi: cannot start: "*"GLib-ERROR"*"GWakeup"* ]]; then
    failed "GLib's g_error while the application object is made: exit code $rc (1 expected) and stderr (one line with GLib's words):"$'\n'"$said"
else
    echo "no pipes: exit code 1, $said"
fi

# A start that succeeds: the loader opens Qt's X11 plugin while the object is made, and says so.
start_game env LD_DEBUG=files "$binary"
grep -q 'file=.*libqxcb\.so' "$WORK_DIR/game.log" ||
    failed "LD_DEBUG=files: the loader's lines of the object's making did not reach stderr (no libqxcb.so among $(grep -c . "$WORK_DIR/game.log") lines)"
kill "$GAME_PID"
GAME_PID=

((failures == 0)) || { echo "$failures failure(s)"; exit 1; }
echo "every start short of a resource ended in one line and exit code 1; the libraries' own lines reached stderr"
