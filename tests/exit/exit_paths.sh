#!/usr/bin/env bash
# Every way the real game ends on a private Xvfb: its exit code, and no process of it left behind.
set -euo pipefail
source "$(dirname "$0")/../harness/x-session.sh"
binary=${1:?usage: exit_paths.sh PATH-TO-divavadi PATH-TO-send_wm_delete}
send_wm_delete=${2:?usage: exit_paths.sh PATH-TO-divavadi PATH-TO-send_wm_delete}

# Everything the game starts inherits its environment, so a mark in it finds any process of
# the game's that outlives it, wherever it was reparented; pgrep -P only sees direct children.
# One grep reads every environment: a grep for each process took tens of seconds a call on a busy machine.
processes_with_mark() {
    local environ pid
    while IFS= read -r environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    done < <(grep -lz "^DIVAVADI_RUN_MARK=$1\$" /proc/[0-9]*/environ 2>/dev/null || true)
}

alive_after() {
    sleep "$1"
    kill -0 "$GAME_PID" 2>/dev/null || fail "$case_name: the game ended, expected it to go on"
}

# Setups: bring the game into a state before the exit.
setup_none() { :; }
setup_about() { open_about; xdotool windowfocus --sync "$ABOUT"; }
setup_color() { keys F3; wait_window "$COLOR_TITLE_PATTERN" >/dev/null; }
setup_help() { keys F1; HELP=$(wait_window "$HELP_TITLE_PATTERN"); }
setup_no_bus() { :; }
setup_no_threads() {
    # Room for what the game allocates, none for a thread's stack (8 MB by default): as when the user's
    # processes are at their limit, no thread can be started any more.
    local data
    data=$(awk '/^VmData:/ { print $2 }' "/proc/$GAME_PID/status")
    prlimit --pid "$GAME_PID" --data=$(( (data + 4096) * 1024 ))
}
setup_gtk_color() {
    # The same chooser, drawn by GTK: the gtk3 platform theme runs it in GTK's own main loop.
    keys F3
    COLOR=$(wait_window "$COLOR_TITLE_PATTERN")
    xprop -id "$COLOR" | grep -q '^_GTK_' || fail "$case_name: the colour chooser is not GTK's (is qt6-gtk-platformtheme installed?)"
}
# The bad scale settings are dropped with one line naming the setting (the first of the case's environment),
# and the window comes as without it; a good one stays.
main_window_width() { xdotool getwindowgeometry --shell "$WINDOW" | sed -n 's/^WIDTH=//p'; }
scale_setting_lines() { grep -cE 'QT_SCALE_FACTOR|QT_SCREEN_SCALE_FACTORS|QT_FONT_DPI|Xft\.dpi' "$WORK_DIR/game.log" || true; }
expect_width() {
    [[ $(main_window_width) -eq $1 ]] || fail "$case_name: window width $(main_window_width), expected $1"
}
expect_one_line_ignoring() {
    [[ $(scale_setting_lines) -eq 1 ]] && grep -q "^divavadi: $1=.* is ignored: " "$WORK_DIR/game.log" ||
        fail "$case_name: expected one line saying $1 is ignored: $(cat "$WORK_DIR/game.log")"
}
setup_scale_ignored() {
    expect_width "$CLIENT_WIDTH"
    expect_one_line_ignoring "${case_environment%%=*}"
}
setup_scale_unset() {
    expect_width "$CLIENT_WIDTH"
    [[ $(scale_setting_lines) -eq 0 ]] || fail "$case_name: unexpected message: $(cat "$WORK_DIR/game.log")"
}
setup_scale_doubled() {
    expect_width $(( CLIENT_WIDTH * 2 ))
    [[ $(scale_setting_lines) -eq 0 ]] || fail "$case_name: unexpected message: $(cat "$WORK_DIR/game.log")"
}
# QT_SCALE_FACTOR=12 stays; the screen factor that would make it 144 goes.
setup_scale_product() {
    expect_width $(( CLIENT_WIDTH * 12 ))
    expect_one_line_ignoring QT_SCREEN_SCALE_FACTORS
}

# The desktop's DPI, which the game cannot remove: dropped, the window comes as at 96.
setup_desktop_dpi_ignored() {
    expect_width "$CLIENT_WIDTH"
    expect_one_line_ignoring Xft.dpi
}
setup_desktop_dpi_product() {
    expect_width $(( CLIENT_WIDTH * 12 ))
    expect_one_line_ignoring Xft.dpi
}

# Actions: what ends the game (or, for the last three, what must not).
act_alt_x() { keys alt+x; }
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
    box=$(wait_window "$JOKE_TITLE_PATTERN")
    xdotool windowfocus --sync "$box"
    keys Return
    sleep 0.3
    xdotool windowfocus --sync "$WINDOW"
    act_alt_x
}
act_help_to_the_end() {
    # Qt's drawing hands large fills to a thread pool; a pool that cannot start a thread used to leave
    # the help window waiting for it for ever.
    keys F1
    wait_window "$HELP_TITLE_PATTERN" >/dev/null
    answer_joke_box 8
    xdotool windowfocus --sync "$WINDOW"
    act_alt_x
}
act_display_lost() { kill "$XVFB_PID"; XVFB_PID=; }
act_term_then_hup() {
    # The loop has taken SIGTERM once the chooser is gone; a SIGHUP after it changes nothing.
    kill -TERM "$GAME_PID"
    for _ in $(patience 100); do
        xdotool search --onlyvisible --name "$COLOR_TITLE_PATTERN" >/dev/null 2>&1 || break
        sleep 0.02
    done
    kill -HUP "$GAME_PID" 2>/dev/null || true
}
act_term_server_stopped() {
    # The game blocks on its first X request that needs an answer; the grace then ends it.
    kill -STOP "$XVFB_PID"
    kill -TERM "$GAME_PID"
    local steps=$(( (GRACE_SECONDS + 2) * 20 ))
    for _ in $(seq "$steps"); do
        [[ -s "$WORK_DIR/game.status" ]] && break
        sleep 0.05
    done
    kill -CONT "$XVFB_PID"
    [[ -s "$WORK_DIR/game.status" ]] ||
        fail "$case_name: the game was still running $((GRACE_SECONDS + 2)) s after SIGTERM with the X server stopped"
}

# The game runs under reap.pl, which keeps "exit(143)" and "killed by SIGTERM" apart; start_game
# takes a bare path, hence the wrapper, which also gives the game its case's environment (game.env).
make_reaper() {
    printf '#!/usr/bin/env bash\nset -a\nsource %q\nexec perl %q %q %q %q\n' "$WORK_DIR/game.env" \
        "$(dirname "$0")/reap.pl" "$WORK_DIR/game.pid" "$WORK_DIR/game.status" "$binary" >"$WORK_DIR/reaped-game"
    chmod +x "$WORK_DIR/reaped-game"
}

# Sets EXIT_CODE and EXIT_SIGNAL once the game has ended, failing after SECONDS.
wait_for_game() {
    for _ in $(patience $(($1 * 20))); do
        [[ -s "$WORK_DIR/game.status" ]] && break
        sleep 0.05
    done
    [[ -s "$WORK_DIR/game.status" ]] || fail "$case_name: the game was still running after $(( $1 * WAIT_PATIENCE )) s"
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

# Prints how the game ended: "exit N" or "died of SIGNAME".
how_it_ended() {
    if [[ "$EXIT_SIGNAL" -eq 0 ]]; then
        printf 'exit %3d' "$EXIT_CODE"
    else
        printf 'died of SIG%s' "$(kill -l "$EXIT_SIGNAL")"
    fi
}

# case_body NAME SETUP ACTION EXPECTED [ENVIRONMENT]: EXPECTED is an exit code, "error" for any code
# from 1 to 127, or a signal's name (SIGTERM) for a death by that signal; otherwise the game must have
# exited, not died of a signal. ENVIRONMENT: NAME=VALUE words for the game.
case_body() {
    case_name=$1
    case_environment=${5:-}
    rm -f "$WORK_DIR/game.pid" "$WORK_DIR/game.status"
    local assignment
    for assignment in ${5:-}; do printf 'export %q\n' "$assignment"; done >"$WORK_DIR/game.env"
    [[ "$2" == no_bus ]] && unset DBUS_SESSION_BUS_ADDRESS
    DIVAVADI_RUN_MARK=$case_mark start_game "$WORK_DIR/reaped-game"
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
    if [[ "$4" == SIG* ]]; then
        [[ "$EXIT_SIGNAL" -eq $(kill -l "${4#SIG}") ]] ||
            fail "$1: exit code $EXIT_CODE, signal $EXIT_SIGNAL; expected a death by $4: $(cat "$WORK_DIR/game.log")"
    else
        [[ "$EXIT_SIGNAL" -eq 0 ]] || fail "$1: the game died of signal $EXIT_SIGNAL: $(cat "$WORK_DIR/game.log")"
        if [[ "$4" == error ]]; then
            (( EXIT_CODE >= 1 && EXIT_CODE <= 127 )) || fail "$1: exit code $EXIT_CODE, expected 1..127"
        else
            [[ "$EXIT_CODE" -eq "$4" ]] || fail "$1: exit code $EXIT_CODE, expected $4: $(cat "$WORK_DIR/game.log")"
        fi
    fi
    local left kept=
    left=$(processes_with_mark "$case_mark")
    if [[ "$2" == no_bus && -n "$left" ]]; then
        kept=$left
        left=$(without_display_bus "$left")
    fi
    [[ -z "$left" ]] || fail "$1: processes left behind: $left"
    local but=
    [[ -n "$kept" ]] && but=" but the display's session bus"
    printf '%-36s %s, nothing left running%s\n' "$1" "$(how_it_ended)" "$but"
}

# The grace that the game gives its event loop after a termination signal (TerminationSignals.h).
GRACE_SECONDS=2
GTK_THEME="QT_QPA_PLATFORMTHEME=gtk3 GSETTINGS_BACKEND=memory"
# limit_case_body NAME PRLIMIT-OPTION: under a resource limit the game can hang in start-up or in its
# first frame, before any window is there to wait for. SIGTERM must still end it within the grace and
# a margin: by its exit code where the loop is reached, by SIGTERM where it is not. A build that cannot
# start at all under the limit (AddressSanitizer's shadow memory needs far more address space) has
# ended before the signal, which the line says.
limit_case_body() {
    case_name=$1
    rm -f "$WORK_DIR/game.pid" "$WORK_DIR/game.status"
    DIVAVADI_RUN_MARK=$case_mark perl "$(dirname "$0")/reap.pl" "$WORK_DIR/game.pid" "$WORK_DIR/game.status" \
        env FONTCONFIG_FILE="$(own_font_cache "$WORK_DIR")" prlimit "$2" "$binary" >"$WORK_DIR/game.log" 2>&1 &
    REAPER_PID=$!
    # Time for start-up to reach the point where it hangs; prlimit execs the game under its own pid.
    sleep 2
    GAME_PID=$(cat "$WORK_DIR/game.pid")
    local before=
    [[ -s "$WORK_DIR/game.status" ]] && before=" before SIGTERM"
    kill -TERM "$GAME_PID" 2>/dev/null || true
    for _ in $(seq $(( (GRACE_SECONDS + 2) * 20 ))); do
        [[ -s "$WORK_DIR/game.status" ]] && break
        sleep 0.05
    done
    [[ -s "$WORK_DIR/game.status" ]] ||
        fail "$1: the game was still running $((GRACE_SECONDS + 2)) s after SIGTERM: $(tail -n 3 "$WORK_DIR/game.log")"
    wait "$REAPER_PID" || true
    read -r EXIT_CODE EXIT_SIGNAL <"$WORK_DIR/game.status"
    GAME_PID=
    [[ -n "$before" || "$EXIT_SIGNAL" -eq 0 || "$EXIT_SIGNAL" -eq 15 ]] ||
        fail "$1: the game died of signal $EXIT_SIGNAL"
    local left
    left=$(processes_with_mark "$case_mark")
    [[ -z "$left" ]] || fail "$1: processes left behind: $left"
    if [[ "$EXIT_SIGNAL" -eq 0 ]]; then
        printf '%-36s %s%s, nothing left running\n' "$1" "$(how_it_ended)" "${before:- after SIGTERM}"
    else
        printf '%-36s %s%s, nothing left running\n' "$1" "$(how_it_ended)" "$before"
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
# counted BODY NAME ARGUMENTS...: one case, in a subshell of its own, so that a failing case ends there
# and takes what it left running with it; every case runs, and a failure is reported and counted.
counted() {
    local body=$1 rc=0
    shift
    set +e
    (
        set -e
        # The trap runs after the body has returned: the mark is read from a global.
        case_mark="$1-$$-$RANDOM"
        trap 'stop_case "$case_mark"' EXIT
        "$body" "$@"
    )
    rc=$?
    set -e
    if (( rc == 0 )); then
        passed=$((passed + 1))
    else
        failed+=("$1")
    fi
}
run_case() { counted case_body "$@"; }
# run_desktop_dpi_case NAME XFT-DPI SETUP ACTION EXPECTED [ENVIRONMENT]: a case with Xft.dpi in the X server's
# resource database (the root window's RESOURCE_MANAGER, which xrdb sets), as a desktop sets it.
desktop_dpi_case_body() {
    local name=$1
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s' "$2")"
    shift 2
    case_body "$name" "$@"
}
run_desktop_dpi_case() { counted desktop_dpi_case_body "$@"; }
run_limit_case() { counted limit_case_body "$@"; }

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
run_case sigterm-color-dialog-open    color    term            143
run_case sighup-help-running          help     hup             129
run_case sigint-ignored-at-start      none     int_ignored     0
run_case sigterm-gtk-color-dialog    gtk_color  term         143  "$GTK_THEME"
run_case sigterm-sighup-gtk-color     gtk_color  term_then_hup 143 "$GTK_THEME"
run_case sigterm-gnome-color-dialog  gtk_color  term         143  "XDG_CURRENT_DESKTOP=GNOME GSETTINGS_BACKEND=memory"
# Without the GLib dispatcher Qt's events wait while GTK's loop runs: the grace ends the game.
run_case sigterm-gtk-color-no-glib   gtk_color  term      SIGTERM "QT_NO_GLIB=1 $GTK_THEME"
run_case sigterm-x-server-stopped     none     term_server_stopped  SIGTERM
for factor in 0 -1 nan inf abc 1e-9 1e9 0.1; do
    run_case "scale-factor-$factor"   scale_ignored  alt_x     0    "QT_SCALE_FACTOR=$factor"
done
run_case scale-factor-empty           scale_unset    alt_x     0    "QT_SCALE_FACTOR="
run_case scale-factor-2               scale_doubled  alt_x     0    "QT_SCALE_FACTOR=2"
# Each screen's factor, in the order of the screens or by name (Xvfb's one screen is named "screen").
for factors in inf 1e-9 1e300 0.1 'inf;inf' screen=inf; do
    run_case "screen-factors-$factors" scale_ignored alt_x     0    "QT_SCREEN_SCALE_FACTORS=$factors"
done
run_case screen-factors-2             scale_doubled  alt_x     0    "QT_SCREEN_SCALE_FACTORS=2"
run_case screen-factors-screen=2      scale_doubled  alt_x     0    "QT_SCREEN_SCALE_FACTORS=screen=2"
run_case scale-12-screen-factors-12   scale_product  alt_x     0    "QT_SCALE_FACTOR=12 QT_SCREEN_SCALE_FACTORS=12"
for dpi in 100000 1; do
    run_case "font-dpi-$dpi"          scale_ignored  alt_x     0    "QT_FONT_DPI=$dpi"
done
run_case font-dpi-192                 scale_doubled  alt_x     0    "QT_FONT_DPI=192"
run_desktop_dpi_case desktop-dpi-192           192   scale_doubled        alt_x 0
run_desktop_dpi_case desktop-dpi-12000         12000 desktop_dpi_ignored  alt_x 0
run_desktop_dpi_case desktop-dpi-12000-font-dpi-96 12000 scale_unset      alt_x 0  "QT_FONT_DPI=96"
run_desktop_dpi_case desktop-dpi-192-scale-12  192   desktop_dpi_product  alt_x 0  "QT_SCALE_FACTOR=12"
xprop -root -remove RESOURCE_MANAGER
# AddressSanitizer keeps freed memory aside (its quarantine), which the margin of no_threads cannot hold.
run_case help-with-no-thread-to-start no_threads help_to_the_end 0 \
    "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0"
run_limit_case sigterm-nine-descriptors      --nofile=9:9
run_limit_case sigterm-100-mb-address-space  --as=100000000
# Last: it takes the X server down.
run_case display-lost                 none     display_lost    error
if (( ${#failed[@]} )); then
    echo "exit paths: $passed passed, ${#failed[@]} failed (${failed[*]})"
    exit 1
fi
echo "exit paths: $passed passed, 0 failed"
