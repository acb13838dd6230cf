#!/usr/bin/env bash
# The real binary on a Wayland compositor (weston on a private Xvfb, with Xwayland): X11 wherever an X display is given, a chosen platform honoured, Wayland alone native, no stray messages.
set -euo pipefail
source "$(dirname "$0")/../harness/x-session.sh"
binary=${1:?usage: e2e_wayland.sh PATH-TO-divavadi PATH-TO-bell_listener}
bells=${2:?usage: e2e_wayland.sh PATH-TO-divavadi PATH-TO-bell_listener}

stop_weston() {
    # weston ends its Xwayland and its own clients; its log stays until the folder goes.
    if [[ -n "${WESTON_PID:-}" ]] && kill "$WESTON_PID" 2>/dev/null; then
        wait "$WESTON_PID" 2>/dev/null || true
    fi
    cleanup
}
trap stop_weston EXIT

socket=divavadi-wayland

# weston draws its desktop in a window of the Xvfb and starts Xwayland, its own X server, on demand.
start_xvfb
weston --backend=x11-backend.so --use-pixman --xwayland --no-config --socket="$socket" --idle-time=0 \
    --width=1024 --height=768 --log="$WORK_DIR/weston.log" >"$WORK_DIR/weston.out" 2>&1 &
WESTON_PID=$!
xwayland=
for _ in $(patience 200); do
    xwayland=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$WORK_DIR/weston.log" 2>/dev/null | head -n1 || true)
    [[ -n "$xwayland" && -S "$XDG_RUNTIME_DIR/$socket" ]] && break
    kill -0 "$WESTON_PID" 2>/dev/null || fail "weston ended: $(tail -n 20 "$WORK_DIR/weston.log" "$WORK_DIR/weston.out")"
    sleep 0.05
done
[[ -n "$xwayland" ]] || fail "weston gave no Xwayland display within $(( 10 * WAIT_PATIENCE )) s: $(tail -n 20 "$WORK_DIR/weston.log")"
export DISPLAY=$xwayland

# The bell listener's connection also starts Xwayland.
listen_for_bells "$bells" 120

# start ENV-ARGUMENTS... [-- GAME-ARGUMENTS...]: the game in the background under `env`, stderr in GAME_LOG.
GAME_LOG="$WORK_DIR/game.err"
start() {
    local environment=()
    while (( $# > 0 )) && [[ "$1" != -- ]]; do
        environment+=("$1")
        shift
    done
    (( $# > 0 )) && shift
    env "${environment[@]}" "${GAME_BINARY:-$binary}" "$@" >"$WORK_DIR/game.out" 2>"$GAME_LOG" </dev/null &
    GAME_PID=$!
}

stderr_empty() {
    [[ ! -s "$WORK_DIR/game.out" && ! -s "$GAME_LOG" ]] \
        || fail "$1: the game printed:"$'\n'"$(cat "$WORK_DIR/game.out" "$GAME_LOG")"
}

# On a Wayland session with Xwayland: the window is an X window, a refused click rings the X bell
# once, the About window opens, Alt+X ends the game with 0, and nothing is printed.
session=(XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY="$socket")
start "${session[@]}"
WINDOW=$(wait_window "$MAIN_TITLE_PATTERN" 20) || exit 1
menu_height=$(menu_height)
# weston 16 with Xwayland 24.1 (Debian testing) loses the first press into a window it has just mapped,
# activated or not, and passes on every later one: a first click on the board's margin, which means nothing
# to the game, takes that place, as a player's first click on a new window gives it the pointer.
xdotool mousemove --window "$WINDOW" 20 $(( menu_height + 20 )) click 1
before=$(bell_count)
# Tile 1 stands in cell 0, far from the blank.
read -r x y < <(cell_centre 0)
xdotool mousemove --window "$WINDOW" "$x" $(( menu_height + y )) click 1
for _ in $(patience 40); do
    (( $(bell_count) > before )) && break
    sleep 0.05
done
sleep 0.3
rung=$(( $(bell_count) - before ))
[[ "$rung" -eq 1 ]] || fail "a refused click rang the X bell $rung times, expected once"
open_about
keys alt+x
wait_for_exit 5
[[ "$EXIT_CODE" -eq 0 ]] || fail "Alt+X ended the game with exit code $EXIT_CODE"
stderr_empty "Wayland session with Xwayland"
echo "Xwayland: the window mapped on the X side, one bell for a refused click, About opened, Alt+X exit 0, stderr empty"

# The X side, Alt+X and 0 in other settings. With X alone on a Wayland session, Qt would first try
# Wayland and warn; with a platform list named, its messages pass on as Qt writes them.
dead="$WORK_DIR/dead-wayland"
perl -MIO::Socket::UNIX -e 'IO::Socket::UNIX->new(Type => SOCK_STREAM(), Local => $ARGV[0], Listen => 1) or die "$!\n"' "$dead"
x_side() {
    local name=$1 expected=$2
    shift 2
    start "$@"
    WINDOW=$(wait_window "$MAIN_TITLE_PATTERN" 20) || exit 1
    xdotool mousemove --window "$WINDOW" 20 40 click 1
    keys alt+x
    wait_for_exit 5
    [[ "$EXIT_CODE" -eq 0 ]] || fail "$name: Alt+X ended the game with exit code $EXIT_CODE"
    [[ ! -s "$WORK_DIR/game.out" ]] || fail "$name: the game printed on stdout: $(cat "$WORK_DIR/game.out")"
    if [[ -z "$expected" ]]; then
        stderr_empty "$name"
    else
        grep -qxF "$expected" "$GAME_LOG" || fail "$name: no line '$expected' on stderr:"$'\n'"$(cat "$GAME_LOG")"
    fi
    ! grep -q '^: ' "$GAME_LOG" || fail "$name: a message starts with ': ':"$'\n'"$(cat "$GAME_LOG")"
    echo "$name: the window on the X side, Alt+X exit 0, stderr ${expected:-empty}"
}
# A copy of the game whose qt.conf shows Qt a plugin folder with the X11 platform plugin alone, as
# where Debian's qt6-wayland is not installed.
qt_core=$(ldd "$binary" | awk '$1 ~ /^libQt6Core\.so/ { print $3 }')
plugins=$(dirname "$(readlink -f "$qt_core")")/qt6/plugins
[[ -e "$plugins/platforms/libqxcb.so" ]] || fail "no X11 platform plugin in $plugins/platforms"
mkdir -p "$WORK_DIR/no-wayland/bin" "$WORK_DIR/no-wayland/plugins/platforms"
cp "$binary" "$WORK_DIR/no-wayland/bin/"
ln -s "$plugins/platforms/libqxcb.so" "$WORK_DIR/no-wayland/plugins/platforms/"
printf '[Paths]\nPlugins = %s\n' "$WORK_DIR/no-wayland/plugins" >"$WORK_DIR/no-wayland/bin/qt.conf"
without_wayland_plugin=$WORK_DIR/no-wayland/bin/$(basename "$binary")

#      name                                 stderr holds                                         environment
x_side "Wayland session, X display alone"   ''                                                   XDG_SESSION_TYPE=wayland
GAME_BINARY=$without_wayland_plugin \
x_side "Xwayland, no Qt Wayland plugin"     ''                                                   "${session[@]}"
x_side "wayland;xcb named, Wayland refuses" 'Failed to create wl_display (Connection refused)'   XDG_SESSION_TYPE=wayland \
       WAYLAND_DISPLAY="$dead" 'QT_QPA_PLATFORM=wayland;xcb'

# Natively on the compositor: the window's title goes out through the Wayland protocol, no window
# with it appears on the X side, SIGTERM ends the game with 143, and Qt prints nothing of its own.
native() {
    local name=$1
    shift
    WAYLAND_DEBUG=client start "$@"
    local titled=
    # libwayland's log names an object interface@id before 1.23 (Debian 12) and interface#id since (Debian 13).
    for _ in $(patience 200); do
        grep -a 'xdg_toplevel[@#][0-9]*\.set_title(' "$GAME_LOG" | grep -qF "set_title(\"$MAIN_TITLE\")" && { titled=1; break; }
        kill -0 "$GAME_PID" 2>/dev/null || fail "$name: the game ended: $(grep -av '^\[' "$GAME_LOG" | tail -n 20)"
        sleep 0.05
    done
    [[ -n "$titled" ]] || fail "$name: no Wayland window titled within $(( 10 * WAIT_PATIENCE )) s"
    sleep 0.3
    [[ -z "$(DISPLAY=$xwayland xdotool search --name "$MAIN_TITLE_PATTERN" 2>/dev/null)" ]] || fail "$name: a window on the X side"
    kill -TERM "$GAME_PID"
    wait_for_exit 5
    [[ "$EXIT_CODE" -eq 143 ]] || fail "$name: SIGTERM ended the game with exit code $EXIT_CODE"
    # The protocol log's lines begin with a time stamp in brackets.
    local own
    own=$(grep -av '^\[' "$GAME_LOG" || true)
    [[ -z "$own" ]] || fail "$name: the game printed:"$'\n'"$own"
    echo "$name: a Wayland window, none on the X side, SIGTERM exit 143, no message"
}
#      name                          environment [-- arguments]
native "QT_QPA_PLATFORM=wayland"     "${session[@]}" QT_QPA_PLATFORM=wayland
native "-platform wayland"           "${session[@]}" -- -platform wayland
native "Wayland alone"               -u DISPLAY "${session[@]}"
echo "wayland: all cases as expected"
