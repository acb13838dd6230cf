#!/usr/bin/env bash
# The real binary under openbox beside a panel (a dock at the left and one at the top, which reserve strips of
# the screen): the main window opens centred in the work area the panel leaves, not on the whole screen; and
# once the player has moved it, it stays where it was put across minimise and restore.
set -euo pipefail
source "$(dirname "$0")/../harness/x-session.sh"
binary=${1:?usage: e2e_window_place.sh PATH-TO-divavadi PATH-TO-dock_strut}
dock_strut=${2:?usage: e2e_window_place.sh PATH-TO-divavadi PATH-TO-dock_strut}
command -v openbox >/dev/null || fail "openbox is missing: scripts/install-deps.sh test installs it"

start_xvfb
# The panel started by openbox once it has started, as a session starts its panel: one mapped while openbox
# was still starting was left out of the work area on a busy machine, even once openbox had set its
# _NET_SUPPORTING_WM_CHECK. It ends with the X server.
dock_strut=$(realpath "$dock_strut")
printf '#!/bin/sh\nexec "%s" left:200 top:100 >"%s" 2>&1\n' "$dock_strut" "$WORK_DIR/dock.log" >"$WORK_DIR/panel"
chmod +x "$WORK_DIR/panel"
XDG_CONFIG_HOME="$WORK_DIR/config" openbox --sm-disable --startup "$WORK_DIR/panel" >"$WORK_DIR/openbox.log" 2>&1 &
WM_PID=$!
trap 'kill "$WM_PID" 2>/dev/null; cleanup' EXIT
wait_for_window_manager "$WORK_DIR/openbox.log"

# The work area openbox computes from the struts: x, y, width and height on the 1024 x 768 screen.
expected_area="200, 100, 824, 668"
area=
for _ in $(patience 200); do
    area=$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/^_NET_WORKAREA(CARDINAL) = //p' | cut -d, -f1-4)
    [[ "$area" == "$expected_area" ]] && break
    sleep 0.05
done
[[ "$area" == "$expected_area" ]] ||
    fail "the work area is '$area', expected '$expected_area': $(cat "$WORK_DIR/openbox.log" "$WORK_DIR/dock.log")"
read -r area_x area_y area_width area_height <<<"${area//,/}"

start_game "$binary"

# The frame openbox puts round the main window, as left, right, top and bottom.
extents=
for _ in $(patience 100); do
    extents=$(xprop -id "$WINDOW" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = //p')
    [[ -n "$extents" ]] && break
    sleep 0.05
done
[[ -n "$extents" ]] || fail "openbox gave the main window no frame"
read -r frame_left frame_right frame_top frame_bottom <<<"${extents//,/}"

# The client's place on the screen, as "X Y".
client_place() {
    local X Y
    eval "$(xdotool getwindowgeometry --shell "$WINDOW" | grep -E '^[XY]=')"
    echo "$X $Y"
}

# Settled: the same place twice, a tenth of a second apart.
settled_place() {
    local before after
    after=$(client_place)
    for _ in $(seq 50); do
        sleep 0.1
        before=$after
        after=$(client_place)
        [[ "$before" == "$after" ]] && break
    done
    echo "$after"
}

eval "$(xdotool getwindowgeometry --shell "$WINDOW" | grep -E '^(WIDTH|HEIGHT)=')"
read -r x y <<<"$(settled_place)"
# The frame's margins to the work area's edges. The game places the window before openbox has framed it, so
# each pair may differ by the frame's two sides, no more.
left=$(( x - frame_left - area_x ))
right=$(( area_x + area_width - (x + WIDTH + frame_right) ))
top=$(( y - frame_top - area_y ))
bottom=$(( area_y + area_height - (y + HEIGHT + frame_bottom) ))
(( left >= 0 && right >= 0 && top >= 0 && bottom >= 0 )) ||
    fail "the main window is not inside the work area: margins left $left, right $right, top $top, bottom $bottom"
(( left - right <= frame_left + frame_right && right - left <= frame_left + frame_right )) ||
    fail "the main window is not centred across the work area: $left pixels to its left, $right to its right"
(( top - bottom <= frame_top + frame_bottom && bottom - top <= frame_top + frame_bottom )) ||
    fail "the main window is not centred down the work area: $top pixels above it, $bottom below"
echo "opened centred in the work area ($area): client at $x,$y; margins $left | $right across, $top | $bottom down"

# The player moves it, as openbox moves a window it is asked to.
moved_x=$(( area_x + 40 ))
moved_y=$(( area_y + 60 ))
xdotool windowmove --sync "$WINDOW" "$moved_x" "$moved_y"
read -r x y <<<"$(settled_place)"
[[ "$x $y" != "$(( area_x + left + frame_left )) $(( area_y + top + frame_top ))" ]] ||
    fail "the main window did not move from the centre"
moved="$x $y"

# minimise_and_restore HOW: iconified by the window manager, then mapped again, by activating it (a taskbar
# click) or by mapping it; the window must come back where the player left it.
# wm_state_is STATE: waits up to 5 s for the window manager to set the main window's WM_STATE, which it may
# write only after the unmap or map that xdotool's --sync waits for.
wm_state_is() {
    for _ in $(patience 100); do
        xprop -id "$WINDOW" WM_STATE | grep -q "window state: $1" && return 0
        sleep 0.05
    done
    return 1
}
minimise_and_restore() {
    xdotool windowminimize --sync "$WINDOW"
    wm_state_is Iconic || fail "openbox did not minimise the main window"
    case $1 in
        # xdotool notes once that the active window could not be read while the window was iconic.
        activate) xdotool windowactivate --sync "$WINDOW" 2>>"$WORK_DIR/xdotool.log" ;;
        map) xdotool windowmap --sync "$WINDOW" ;;
    esac
    wm_state_is Normal || fail "the main window was not restored by $1"
    local place
    place=$(settled_place)
    [[ "$place" == "$moved" ]] ||
        fail "restored by $1, the main window is at ${place/ /,}, not where the player put it (${moved/ /,})"
    echo "moved to ${moved/ /,}, minimised and restored by $1: still at ${place/ /,}"
}
minimise_and_restore activate
minimise_and_restore map

xdotool windowactivate --sync "$WINDOW"
keys alt+x
wait_for_exit 5
[[ "$EXIT_CODE" -eq 0 ]] || fail "Alt+X ended the game with exit code $EXIT_CODE"
echo "window place: centred beside the panel, kept across minimise and restore"
