#!/usr/bin/env bash
# The desktop's DPI guard on the real binary, as a desktop sets Xft.dpi (the root window's RESOURCE_MANAGER,
# which xrdb sets): read from the display the game opens (-display over DISPLAY), its last Xft.dpi line as Qt
# reads it, checked with X11 first of a list of plugins, and replaced by QT_SCREEN_SCALE_FACTORS only where Qt
# takes it over the DPI: "1" switches scaling off, and a screen that is not there is given nothing (Xvfb's one
# screen is named "screen", after its RandR monitor). Each case waits for the main window.
# Usage: desktop_dpi.sh DIVAVADI
set -euo pipefail
binary=$1
source "$(dirname "$0")/../harness/x-session.sh"
export FONTCONFIG_FILE
FONTCONFIG_FILE=$(own_font_cache "$WORK_DIR")

# A second display, the one DISPLAY names while -display names the first.
exec 4>"$WORK_DIR/other-display"
Xvfb -displayfd 4 -screen 0 1024x768x24 -noreset -nolisten tcp >"$WORK_DIR/other-xvfb.log" 2>&1 &
OTHER_PID=$!
trap 'kill "$OTHER_PID" 2>/dev/null || true; cleanup' EXIT
start_xvfb
for _ in $(patience 100); do
    [[ -s "$WORK_DIR/other-display" ]] && break
    sleep 0.05
done
exec 4>&-
[[ -s "$WORK_DIR/other-display" ]] || fail "the second Xvfb did not start: $(cat "$WORK_DIR/other-xvfb.log")"
other=":$(head -n 1 "$WORK_DIR/other-display")"
xprop -display "$other" -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t96')"

failures=0
failed() { echo "FAIL: $*"; failures=$((failures + 1)); }
# run NAME RESOURCES WIDTH LINE [ENV...] [-- ARGUMENTS...]: the game with the X server's resources RESOURCES,
# ENV and ARGUMENTS; its main window WIDTH wide, and stderr LINE ("" for none).
run() {
    local name=$1 resources=$2 width=$3 line=$4
    shift 4
    local environment=() arguments=()
    while (($#)) && [[ "$1" != -- ]]; do environment+=("$1"); shift; done
    (($#)) && shift
    arguments=("$@")
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$resources"
    start_game env "${environment[@]}" "$binary" "${arguments[@]}"
    local shown said
    shown=$(xdotool getwindowgeometry --shell "$WINDOW" | sed -n 's/^WIDTH=//p')
    said=$(cat "$WORK_DIR/game.log")
    kill "$GAME_PID"
    wait "$GAME_PID" 2>/dev/null || true
    GAME_PID=
    if [[ "$shown" != "$width" || "$said" != "$line" ]]; then
        failed "$name: the main window $shown wide ($width expected), stderr:"$'\n'"$said"$'\n'"(expected: '$line')"
    else
        echo "$name: $shown wide${line:+, \"$line\"}"
    fi
}

high=$(printf 'Xft.dpi:\t12000')
ignored="divavadi: Xft.dpi=12000 is ignored: the font resolution is a whole number from 48 to 1152"
run "QT_SCREEN_SCALE_FACTORS=1" "$high" "$CLIENT_WIDTH" "$ignored" QT_SCREEN_SCALE_FACTORS=1
run "QT_SCREEN_SCALE_FACTORS=1;1" "$high" "$CLIENT_WIDTH" "$ignored" "QT_SCREEN_SCALE_FACTORS=1;1"
run "QT_SCREEN_SCALE_FACTORS=NOSUCH=2" "$high" "$CLIENT_WIDTH" "$ignored" QT_SCREEN_SCALE_FACTORS=NOSUCH=2
run "QT_SCREEN_SCALE_FACTORS=screen=2" "$high" $((CLIENT_WIDTH * 2)) "" QT_SCREEN_SCALE_FACTORS=screen=2
run "QT_SCREEN_SCALE_FACTORS=2" "$high" $((CLIENT_WIDTH * 2)) "" QT_SCREEN_SCALE_FACTORS=2
run "96, then 4000" "$(printf 'Xft.dpi:\t96\nXft.dpi:\t4000')" "$CLIENT_WIDTH" \
    "divavadi: Xft.dpi=4000 is ignored: the font resolution is a whole number from 48 to 1152"
run "QT_QPA_PLATFORM=xcb;wayland" "$high" "$CLIENT_WIDTH" "$ignored" "QT_QPA_PLATFORM=xcb;wayland"
# The display opened is -display's, whatever DISPLAY names: the window is looked for there.
run "-display over DISPLAY" "$(printf 'Xft.dpi:\t4000')" "$CLIENT_WIDTH" \
    "divavadi: Xft.dpi=4000 is ignored: the font resolution is a whole number from 48 to 1152" \
    DISPLAY="$other" -- -display "$DISPLAY"

((failures == 0)) || { echo "$failures failure(s)"; exit 1; }
echo "the desktop's DPI was guarded in every case"
