#!/usr/bin/env bash
# The real game as a user of its own under a limit on that user's processes (prlimit --nproc): from one up,
# each limit either ends it at once with one line and exit code 1, or, from the least that starts it, plays:
# the help runs to its box and Alt+X ends it with 0. Never a window that waits for ever, never no window at all.
set -euo pipefail
source "$(dirname "$0")/../harness/x-session.sh"
binary=${1:?usage: exit_thread_limit.sh PATH-TO-divavadi}
# Threads the game cannot do without (the main one, Qt's X and bus threads, the drawing thread), and a few more.
MOST_LIMIT=8

# The limit counts every process and thread of the real user (root is exempt), so the game runs as a user
# with nothing else running: as root, a user id nobody uses; as anyone else, the same user in a user
# namespace of its own, where the kernel counts only the processes of that namespace.
chmod 755 "$WORK_DIR"
cp "$binary" "$WORK_DIR/divavadi"
mkdir "$WORK_DIR/runtime"
chmod 700 "$WORK_DIR/runtime"
if [[ $(id -u) -eq 0 ]]; then
    uid=
    for _ in $(seq 50); do
        candidate=$(( 1000000 + RANDOM * 32768 + RANDOM ))
        pgrep -U "$candidate" >/dev/null || { uid=$candidate; break; }
    done
    [[ -n "$uid" ]] || fail "no unused user id found"
    # That user must reach the binary wherever the build is, and have a runtime folder of its own.
    chown "$uid:$uid" "$WORK_DIR/runtime"
    as_a_user_of_its_own=(setpriv --reuid="$uid" --regid="$uid" --clear-groups)
else
    as_a_user_of_its_own=(unshare --user --map-current-user)
    if ! refusal=$("${as_a_user_of_its_own[@]}" true 2>&1); then
        echo "SKIP: not root, and this machine refuses a user namespace: $refusal"
        exit 77
    fi
fi
start_xvfb

start_limited() {
    env XDG_RUNTIME_DIR="$WORK_DIR/runtime" HOME="$WORK_DIR/runtime" \
        "${as_a_user_of_its_own[@]}" prlimit --nproc="$1" "$WORK_DIR/divavadi" \
        >"$WORK_DIR/game.log" 2>&1 &
    GAME_PID=$!
}

# Sets WINDOW, or EXIT_CODE once the game has ended; fails when neither comes within 60 s (a start on a busy
# two-core machine can take several).
window_or_end() {
    WINDOW= EXIT_CODE=
    for _ in $(seq 1200); do
        WINDOW=$(xdotool search --onlyvisible --name "$MAIN_TITLE_PATTERN" 2>/dev/null | head -n1 || true)
        [[ -n "$WINDOW" ]] && return 0
        if ! kill -0 "$GAME_PID" 2>/dev/null; then
            EXIT_CODE=0
            wait "$GAME_PID" || EXIT_CODE=$?
            GAME_PID=
            return 0
        fi
        sleep 0.05
    done
    fail "--nproc=$1: no window and no end within 60 s, threads $(find "/proc/$GAME_PID/task" -mindepth 1 -maxdepth 1 | wc -l): $(cat "$WORK_DIR/game.log")"
}

play_help_to_its_box() {
    xdotool windowfocus --sync "$WINDOW"
    keys F1
    wait_window "$HELP_TITLE_PATTERN" >/dev/null
    answer_joke_box 8
    xdotool windowfocus --sync "$WINDOW"
    keys alt+x
    wait_for_exit 10
    [[ "$EXIT_CODE" -eq 0 ]] || fail "--nproc=$1: Alt+X ended the game with $EXIT_CODE: $(cat "$WORK_DIR/game.log")"
}

refused=0
for limit in $(seq "$MOST_LIMIT"); do
    start_limited "$limit"
    window_or_end "$limit"
    if [[ -n "$WINDOW" ]]; then
        play_help_to_its_box "$limit"
        ! grep -qE '^divavadi: |Thread creation error' "$WORK_DIR/game.log" ||
            fail "--nproc=$limit: unexpected output: $(cat "$WORK_DIR/game.log")"
        echo "--nproc=$limit: the help ran to its box, Alt+X ended the game with 0"
        (( refused > 0 )) || fail "--nproc=$limit: the game started, expected the least limits to stop it"
        exit 0
    fi
    [[ "$EXIT_CODE" -eq 1 ]] || fail "--nproc=$limit: exit code $EXIT_CODE, expected 1: $(cat "$WORK_DIR/game.log")"
    [[ $(wc -l <"$WORK_DIR/game.log") -eq 1 ]] && grep -q "^divavadi: cannot start the game's threads: ." "$WORK_DIR/game.log" ||
        fail "--nproc=$limit: expected one line saying the threads cannot be started: $(cat "$WORK_DIR/game.log")"
    echo "--nproc=$limit: exit 1, $(cat "$WORK_DIR/game.log")"
    refused=$((refused + 1))
done
fail "the game did not start under --nproc=$MOST_LIMIT"
