#!/usr/bin/env bash
# The real binary under openbox: the help-wait window, its box and the About window belong to the main window
# (WM_TRANSIENT_FOR) and stay above it when the main window is activated, as a taskbar click does.
set -euo pipefail
source "$(dirname "$0")/../harness/x-session.sh"
binary=${1:?usage: e2e_transient_windows.sh PATH-TO-divavadi}
command -v openbox >/dev/null || fail "openbox is missing: scripts/install-deps.sh test installs it"

problems=()
problem() { problems+=("$*"); echo "problem: $*" >&2; }

start_xvfb
# A configuration of its own: openbox's defaults, nothing from the user's home.
XDG_CONFIG_HOME="$WORK_DIR/config" openbox --sm-disable >"$WORK_DIR/openbox.log" 2>&1 &
WM_PID=$!
trap 'kill "$WM_PID" 2>/dev/null; cleanup' EXIT
wait_for_window_manager "$WORK_DIR/openbox.log"

start_game "$binary"

# transient_for ID: the window WM_TRANSIENT_FOR names, in decimal, or nothing.
transient_for() {
    local id
    id=$(xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*window id # \(0x[0-9a-fA-F]*\).*/\1/p')
    [[ -n "$id" ]] && echo $(( id ))
    return 0
}

# stacking_index ID: where the window stands in the window manager's stacking order, bottom first.
stacking_index() {
    local index=0 id
    for id in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/^[^#]*# //; s/,/ /g'); do
        (( id == $1 )) && { echo "$index"; return 0; }
        index=$(( index + 1 ))
    done
    echo -1
}

# belongs_to_main NAME ID: transient for the main window, and above it once the main window is activated.
# Status 2, and no verdict on the stacking, when the window is no longer among the managed ones by then.
belongs_to_main() {
    local owner
    owner=$(transient_for "$2")
    [[ "$owner" == "$WINDOW" ]] || problem "the $1 window's WM_TRANSIENT_FOR is '${owner:-none}', not the main window $WINDOW"
    xdotool windowactivate "$WINDOW" 2>/dev/null || true
    sleep 0.4
    local above below
    above=$(stacking_index "$2")
    below=$(stacking_index "$WINDOW")
    (( above >= 0 )) || return 2
    (( above > below )) || problem "after activating the main window the $1 window stands at $above, under the main window at $below"
}

# The help-wait window hides itself when its sequence ends, about 3.3 s after F1, on the game's own timer: the
# game is stopped while the window manager's view of it is read, which takes the window manager alone, so that
# a busy machine's slow reading still finds it up.
xdotool windowactivate --sync "$WINDOW"
keys F1
help=$(wait_window "$HELP_TITLE_PATTERN")
kill -STOP "$GAME_PID"
status=0
belongs_to_main help-wait "$help" || status=$?
kill -CONT "$GAME_PID"
help_checked=
(( status == 2 )) || help_checked=1
[[ -n "$help_checked" ]] || problem "the help-wait window was not among openbox's windows while it showed"

# The sequence runs about 3.3 s; its box comes when it ends.
box=$(wait_window "$JOKE_TITLE_PATTERN")
belongs_to_main "help's box" "$box"
xdotool windowactivate "$box" 2>/dev/null || true
sleep 0.2
keys Return
for _ in $(patience 100); do
    xdotool search --onlyvisible --name "$JOKE_TITLE_PATTERN" >/dev/null 2>&1 || break
    sleep 0.05
done

open_about
belongs_to_main About "$ABOUT"

xdotool windowactivate --sync "$WINDOW"
keys alt+x
wait_for_exit 5
[[ "$EXIT_CODE" -eq 0 ]] || problem "Alt+X ended the game with exit code $EXIT_CODE"

if (( ${#problems[@]} > 0 )); then
    fail "${#problems[@]} problems: ${problems[*]}"
fi
echo "transient windows: help-wait, its box and About are the main window's and stay above it under openbox"
