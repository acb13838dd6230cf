#!/usr/bin/env bash
# Every way the real game ends on a private Xvfb: its exit code, and no process of it left behind.
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
binary=${1:?usage: exit_paths.sh PATH-TO-divavadi PATH-TO-send_wm_delete}
send_wm_delete=${2:?usage: exit_paths.sh PATH-TO-divavadi PATH-TO-send_wm_delete}

# Everything the game starts inherits its environment, so a mark in it finds any process of
# the game's that outlives it, wherever it was reparented; pgrep -P only sees direct children.
processes_with_mark() {
    local environ
    for environ in /proc/[0-9]*/environ; do
        if grep -qz "^DIVAVADI_RUN_MARK=$1\$" "$environ" 2>/dev/null; then
            local pid=${environ#/proc/}
            echo "${pid%/environ} $(tr '\0' ' ' <"/proc/${pid%/environ}/cmdline" 2>/dev/null)"
        fi
    done
}

open_about() {
    # The context menu's second item; the About command has no shortcut.
    xdotool mousemove --window "$WINDOW" 20 100 click 3
    sleep 0.2
    xdotool key Down Down Return
    ABOUT=$(wait_window '^О Программе$')
}

alive_after() {
    sleep "$1"
    kill -0 "$GAME_PID" 2>/dev/null || fail "$case_name: the game ended, expected it to go on"
}

# Setups: bring the game into a state before the exit.
setup_none() { :; }
setup_about() { open_about; xdotool windowfocus --sync "$ABOUT"; }
setup_colour() { xdotool key F3; wait_window '^Select Color$' >/dev/null; }
setup_help() { xdotool key F1; HELP=$(wait_window '^Подождите\.\.\.$'); }
setup_no_bus() { :; }

# Actions: what ends the game (or, for the last three, what must not).
act_alt_x() { xdotool key alt+x; }
act_close() { "$send_wm_delete" "$WINDOW"; }
act_term() { kill -TERM "$GAME_PID"; }
act_hup() { kill -HUP "$GAME_PID"; }
act_int_ignored() {
    # An asynchronous command of a shell without job control starts with SIGINT ignored, as
    # under nohup; the game keeps it so and goes on.
    kill -INT "$GAME_PID"
    alive_after 0.5
    act_alt_x
}
act_close_about() {
    "$send_wm_delete" "$ABOUT"
    alive_after 0.5
    xdotool windowfocus --sync "$WINDOW"
    act_alt_x
}
act_close_help() {
    # The help window has no close button, but a window manager may still close it: the
    # sequence must run on, show its box and unlock the main window.
    "$send_wm_delete" "$HELP"
    local box
    box=$(wait_window '^Information$')
    xdotool windowfocus --sync "$box"
    xdotool key Return
    sleep 0.3
    xdotool windowfocus --sync "$WINDOW"
    act_alt_x
}
act_display_lost() { kill "$XVFB_PID"; XVFB_PID=; }

# The game runs under reap.pl, which keeps "exit(143)" and "killed by SIGTERM" apart; start_game
# takes a bare path, hence the wrapper.
make_reaper() {
    printf '#!/bin/sh\nexec perl %q %q %q %q\n' "$(dirname "$0")/reap.pl" "$WORK_DIR/game.pid" \
        "$WORK_DIR/game.status" "$binary" >"$WORK_DIR/reaped-game"
    chmod +x "$WORK_DIR/reaped-game"
}

# Sets EXIT_CODE and EXIT_SIGNAL once the game has ended, failing after SECONDS.
wait_for_game() {
    for _ in $(seq $(($1 * 20))); do
        [[ -s "$WORK_DIR/game.status" ]] && break
        sleep 0.05
    done
    [[ -s "$WORK_DIR/game.status" ]] || fail "$case_name: the game was still running after $1 s"
    wait "$REAPER_PID" || true
    read -r EXIT_CODE EXIT_SIGNAL <"$WORK_DIR/game.status"
    GAME_PID=
}

# A session bus that libdbus autolaunches for a display with no bus address belongs to the display, not to
# the game: it is shared by every client of the display and ends with it, so it may outlive the game. It
# is recognised as the display shows it: dbus-launch keeps a window on the display naming the daemon's pid
# in _DBUS_SESSION_BUS_PID. Out of LEFT ("pid command" lines), prints all but that daemon and its dbus-launch.
without_display_bus() {
    local window bus_pid=
    for window in $(xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }'); do
        bus_pid=$(xprop -id "$window" _DBUS_SESSION_BUS_PID 2>/dev/null | awk '$2 == "=" { print $3 }')
        [[ -n "$bus_pid" ]] && break
    done
    if [[ -z "$bus_pid" ]] || ! grep -qE "^$bus_pid (/usr/bin/)?dbus-daemon " <<<"$1"; then
        printf '%s' "$1"
        return 0
    fi
    grep -vE "^($bus_pid (/usr/bin/)?dbus-daemon |[0-9]+ (/usr/bin/)?dbus-launch --autolaunch[= ])" <<<"$1" || true
}

# The body of run_case, in a subshell of its own: a failing case ends there, and takes what it left running.
case_body() {
    case_name=$1
    case_mark=$5
    local mark=$5
    # The trap runs after the function has returned: the mark is read from a global.
    trap 'stop_case "$case_mark"' EXIT
    rm -f "$WORK_DIR/game.pid" "$WORK_DIR/game.status"
    [[ "$2" == no_bus ]] && unset DBUS_SESSION_BUS_ADDRESS
    DIVAVADI_RUN_MARK=$mark start_game "$WORK_DIR/reaped-game"
    export DBUS_SESSION_BUS_ADDRESS=disabled:
    REAPER_PID=$GAME_PID
    GAME_PID=$(cat "$WORK_DIR/game.pid")
    xdotool windowfocus --sync "$WINDOW"
    "setup_$2"
    local children
    children=$(pgrep -P "$GAME_PID" || true)
    [[ -z "$children" ]] || fail "$1: the game has child processes: $children"
    "act_$3"
    wait_for_game 10
    [[ "$EXIT_SIGNAL" -eq 0 ]] || fail "$1: the game died of signal $EXIT_SIGNAL: $(cat "$WORK_DIR/game.log")"
    if [[ "$4" == error ]]; then
        (( EXIT_CODE >= 1 && EXIT_CODE <= 127 )) || fail "$1: exit code $EXIT_CODE, expected 1..127"
    else
        [[ "$EXIT_CODE" -eq "$4" ]] || fail "$1: exit code $EXIT_CODE, expected $4: $(cat "$WORK_DIR/game.log")"
    fi
    local left kept=
    left=$(processes_with_mark "$mark")
    if [[ "$2" == no_bus && -n "$left" ]]; then
        kept=$left
        left=$(without_display_bus "$left")
    fi
    [[ -z "$left" ]] || fail "$1: processes left behind: $left"
    if [[ -n "$kept" ]]; then
        printf '%-28s exit %3d, no signal, nothing left running but the display'"'"'s session bus\n' "$1" "$EXIT_CODE"
    else
        printf '%-28s exit %3d, no signal, nothing left running\n' "$1" "$EXIT_CODE"
    fi
}

# Ends whatever a case left: the game if it still runs, and every process with the case's mark. A
# process may end between the listing and the kill; under set -e that must not fail the case.
stop_case() {
    [[ -n "${GAME_PID:-}" ]] && { kill -KILL "$GAME_PID" 2>/dev/null || true; }
    local pid
    for pid in $(processes_with_mark "$1" | cut -d' ' -f1); do kill -KILL "$pid" 2>/dev/null || true; done
}

passed=0
failed=()
# run_case NAME SETUP ACTION EXPECTED: EXPECTED is an exit code, or "error" for any code from
# 1 to 127; in every case the game must have exited, not died of a signal. Every case runs, and a
# failing one is reported and counted, not the end of the run.
run_case() {
    local rc=0
    set +e
    (set -e; case_body "$@" "$1-$$-$RANDOM")
    rc=$?
    set -e
    if (( rc == 0 )); then
        passed=$((passed + 1))
    else
        failed+=("$1")
    fi
}

make_reaper
start_xvfb
#        name                         setup    action          expected
run_case alt-x                        none     alt_x           0
run_case alt-x-about-active           about    alt_x           0
run_case close-button                 none     close           0
run_case close-button-about-open      about    close           0
run_case close-button-no-session-bus  no_bus   close           0
run_case close-button-help-running    help     close           0
run_case about-closed-game-goes-on    about    close_about     0
run_case help-closed-sequence-ends    help     close_help      0
run_case sigterm                      none     term            143
run_case sigterm-colour-dialog-open   colour   term            143
run_case sighup-help-running          help     hup             129
run_case sigint-ignored-at-start      none     int_ignored     0
# Last: it takes the X server down.
run_case display-lost                 none     display_lost    error
if (( ${#failed[@]} )); then
    echo "exit paths: $passed passed, ${#failed[@]} failed (${failed[*]})"
    exit 1
fi
echo "exit paths: $passed passed, 0 failed"
