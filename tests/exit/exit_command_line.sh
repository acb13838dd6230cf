#!/usr/bin/env bash
# The real binary's command line: --help and --version answered with no display, options it does not know refused
# in one line before any window, and Qt's own options passed on to Qt, in every spelling, to take effect there.
set -euo pipefail
source "$(dirname "$0")/../harness/x-session.sh"
binary=${1:?usage: exit_command_line.sh PATH-TO-divavadi}
reap=$(dirname "$0")/reap.pl

checked=0
passed() {
    printf '%-40s %s\n' "$1" "$2"
    checked=$((checked + 1))
}

# answered NAME STDOUT-REGEX ARGS...: exit 0 with no display at all, stdout matching, nothing on stderr.
answered() {
    local name=$1 expected=$2 code=0
    shift 2
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout -s KILL 20 "$binary" "$@" \
        >"$WORK_DIR/out" 2>"$WORK_DIR/err" </dev/null || code=$?
    [[ $code -eq 0 ]] || fail "$name: exit code $code, expected 0; stderr: $(cat "$WORK_DIR/err")"
    [[ ! -s "$WORK_DIR/err" ]] || fail "$name: printed on stderr: $(cat "$WORK_DIR/err")"
    grep -Pzq "$expected" "$WORK_DIR/out" || fail "$name: stdout does not match /$expected/:"$'\n'"$(cat "$WORK_DIR/out")"
    passed "$name" "exit 0: $(head -n 1 "$WORK_DIR/out")"
}

# refused_with NAME STDERR-LINE-REGEX ARGS...: with a display there to open, the game must still end at once with
# exit code 2 and that one line on stderr; a game that had started would run until the timeout killed it (137).
refused_with() {
    local name=$1 expected=$2 code=0
    shift 2
    timeout -s KILL 10 "$binary" "$@" >"$WORK_DIR/out" 2>"$WORK_DIR/err" </dev/null || code=$?
    [[ $code -eq 2 ]] || fail "$name: exit code $code, expected 2; stderr: $(cat "$WORK_DIR/err")"
    [[ ! -s "$WORK_DIR/out" ]] || fail "$name: printed on stdout: $(cat "$WORK_DIR/out")"
    local lines
    lines=$(wc -l <"$WORK_DIR/err")
    [[ $lines -eq 1 ]] || fail "$name: $lines lines on stderr, expected 1:"$'\n'"$(cat "$WORK_DIR/err")"
    grep -Eq "^$expected\$" "$WORK_DIR/err" || fail "$name: stderr is '$(cat "$WORK_DIR/err")', expected '$expected'"
    passed "$name" "exit 2: $(cat "$WORK_DIR/err")"
}

# refused NAME STDERR-REGEX ARGS...: the same, for the line that ends by pointing to --help.
refused() {
    local name=$1 expected=$2 code=0
    shift 2
    timeout -s KILL 10 "$binary" "$@" >"$WORK_DIR/out" 2>"$WORK_DIR/err" </dev/null || code=$?
    [[ $code -eq 2 ]] || fail "$name: exit code $code, expected 2; stderr: $(cat "$WORK_DIR/err")"
    [[ ! -s "$WORK_DIR/out" ]] || fail "$name: printed on stdout: $(cat "$WORK_DIR/out")"
    local lines
    lines=$(wc -l <"$WORK_DIR/err")
    [[ $lines -eq 1 ]] || fail "$name: $lines lines on stderr, expected 1:"$'\n'"$(cat "$WORK_DIR/err")"
    grep -Eq "^divavadi: $expected; 'divavadi --help' lists the options\$" "$WORK_DIR/err" \
        || fail "$name: stderr is '$(cat "$WORK_DIR/err")', expected 'divavadi: $expected; ...--help...'"
    passed "$name" "exit 2: $(cat "$WORK_DIR/err")"
}

# Whether the game has set its own SIGTERM handler, which it does once the application object exists.
catches_sigterm() {
    local mask
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status" 2>/dev/null) || return 1
    [[ -n "$mask" ]] && (( (16#$mask >> 14) & 1 ))
}

# started NAME WAIT CHECK ARGS...: the game starts with no DISPLAY in its environment, Qt taking the options; WAIT
# is "window" (a window of the game's must map on the Xvfb) or "handler". CHECK, a command or "-", then sees
# that Qt did what the option asks, with WINDOW the game's visible window. SIGTERM must then end it with 143.
started() {
    local name=$1 wait=$2 check=$3
    shift 3
    rm -f "$WORK_DIR/game.pid" "$WORK_DIR/game.status"
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        perl "$reap" "$WORK_DIR/game.pid" "$WORK_DIR/game.status" "$binary" "$@" >"$WORK_DIR/game.log" 2>&1 &
    local reaper=$!
    for _ in $(patience 100); do
        [[ -s "$WORK_DIR/game.pid" ]] && break
        sleep 0.05
    done
    GAME_PID=$(cat "$WORK_DIR/game.pid")
    if [[ $wait == window ]]; then
        WINDOW=$(game_window)
    fi
    for _ in $(patience 200); do
        catches_sigterm "$GAME_PID" && break
        [[ -s "$WORK_DIR/game.status" ]] && fail "$name: the game ended: $(cat "$WORK_DIR/game.log")"
        sleep 0.05
    done
    catches_sigterm "$GAME_PID" || fail "$name: no SIGTERM handler after $(( 10 * WAIT_PATIENCE )) s: $(cat "$WORK_DIR/game.log")"
    local seen=
    if [[ $check != - ]]; then
        seen=$(eval "$check") || fail "$name: $seen"
        seen="; $seen"
    fi
    kill -TERM "$GAME_PID"
    wait "$reaper" || true
    GAME_PID=
    local code signal
    read -r code signal <"$WORK_DIR/game.status"
    [[ $code -eq 143 && $signal -eq 0 ]] \
        || fail "$name: exit code $code, signal $signal, expected exit 143; output: $(cat "$WORK_DIR/game.log")"
    passed "$name" "started$seen; SIGTERM: exit 143"
}

# The game's visible top-level window, whatever its title: by the class of its WM_CLASS, up to 10 s times WAIT_PATIENCE.
game_window() {
    local id=
    for _ in $(patience 200); do
        id=$(xdotool search --onlyvisible --class '^Divavadi$' 2>/dev/null | head -n1 || true)
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        [[ -s "$WORK_DIR/game.status" ]] && fail "the game ended: $(cat "$WORK_DIR/game.log")"
        sleep 0.05
    done
    fail "no window of the game's within $(( 10 * WAIT_PATIENCE )) s: $(cat "$WORK_DIR/game.log")"
}

# Checks for started: each prints what it saw, and fails (status 1) when that is not what the option asks.
at_position() {
    local X Y
    eval "$(xdotool getwindowgeometry --shell "$WINDOW" | grep -E '^[XY]=')"
    echo "at $X,$Y"
    [[ $X -eq $1 && $Y -eq $2 ]]
}
titled() {
    local title
    title=$(LC_ALL=C.UTF-8 xprop -id "$WINDOW" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
    echo "titled '$title'"
    [[ $title == "$1" ]]
}
instance_named() {
    local class
    class=$(xprop -id "$WINDOW" WM_CLASS | sed 's/^WM_CLASS(STRING) = //')
    echo "WM_CLASS $class"
    [[ $class == "\"$1\", \"Divavadi\"" ]]
}
on_visual() {
    local visual
    visual=$(xwininfo -id "$WINDOW" | sed -n 's/^ *Visual: *//p')
    echo "visual $visual"
    [[ $(( visual )) -eq $(( $1 )) ]]
}
# The icon of -icon stays, in place of the game's own, after the first frame has gone.
with_icon_of() {
    sleep 0.5
    local sizes
    sizes=$(xprop -id "$WINDOW" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
    echo "icons: $sizes"
    [[ $sizes == "Icon ($1) " ]]
}
# Qt names its session, the part of -session's value before '_', on the client leader window.
in_session() {
    local leader id
    leader=$(xprop -id "$WINDOW" WM_CLIENT_LEADER | sed -n 's/.*window id # //p')
    [[ -n "$leader" ]] || { echo "no client leader"; return 1; }
    id=$(xprop -id "$leader" SM_CLIENT_ID | sed -n 's/^SM_CLIENT_ID(STRING) = "\(.*\)"$/\1/p')
    echo "session '$id'"
    [[ $id == "$1" ]]
}

version_line='^divavadi [0-9]+\.[0-9]+[^\s]*\n$'
help_text='^Usage: divavadi .*\n(.*\n)*  -h, --help .*\n  -v, --version .*\n'
#        name                                 stdout                arguments
answered "--help"                             "$help_text"          --help
answered "-h"                                 "$help_text"          -h
answered "--version"                          "$version_line"       --version
answered "-v"                                 "$version_line"       -v
answered "Qt option, then --version"          "$version_line"       -platform offscreen --version
answered "--version, then Qt option"          "$version_line"       --version -style=fusion

start_xvfb
#        name                                 stderr line                                arguments
refused  "unknown long option"                "unknown option '--frobnicate'"            --frobnicate
refused  "unknown long option with a value"   "unknown option '--size'"                  --size=5
refused  "unknown single-dash word"           "unknown option '-fullscreen'"             -fullscreen
refused  "unknown option after Qt's"          "unknown option '--nonesuch'"              -style fusion --nonesuch
refused  "Qt option without its value"        "missing value after '-platform'"          -platform
refused  "Qt flag with a value"               "unexpected value after '-reverse'"        -reverse=1
refused  "an argument"                        "unexpected argument 'board.txt'"          board.txt
# Control bytes never reach the terminal: the line shows them escaped and stays one line.
refused  "a line break in an option"          "unknown option '--fr\\\\nob'"           $'--fr\nob'
refused  "an escape in an argument"           "unexpected argument 'a\\\\x1b\\[2Jb'"       $'a\e[2Jb'
refused  "a tab and a bell in an argument"    "unexpected argument 'x\\\\ty\\\\x07'"       $'x\ty\a'
# Nor do the characters that turn or break a line where they are printed: the bidirectional embeddings,
# overrides and isolates, the line and paragraph separators, a C1 control, the other format characters. They
# are made here from their code points, which bash's $'\u...' turns into UTF-8 only in a UTF-8 locale.
utf8() { perl -e 'binmode STDOUT, ":encoding(UTF-8)"; print chr(hex $ARGV[0])' "$1"; }
for code in 202a 202b 202c 202d 202e 2066 2067 2068 2069 2028 2029 0085 200f 061c feff; do
    refused "U+${code^^} in an option"        "unknown option '--a\\\\u${code}b'"     "--a$(utf8 "$code")b"
done
refused  "U+E0001 beyond the 16 bits"         "unexpected argument 'a\\\\U000e0001'"   "a$(utf8 e0001)"
# Bytes that are not UTF-8 are shown as they were given, not as a replacement character.
refused  "bytes that are not UTF-8"           "unexpected argument '\\\\xff\\\\xfe\\\\xc3'"   $'\xff\xfe\xc3'
# The word named is the one typed, whole: not a value that happens to match, nor the dashes of "--=x".
refused  "unknown option after a value"       "unknown option '--foo'"                   -style foo --foo
refused  "an unknown option matching a value" "unknown option '-fusion'"                 -style fusion -fusion
refused  "--=x"                               "unknown option '--=x'"                    --=x
refused  "-=x"                                "unknown option '-=x'"                     -=x
refused  "the empty value typed"              "empty value after '--style'"              -style fusion --style=
# An empty value is a word left out: Qt would look for a plugin of no name, or drop the option.
refused  "-platform ''"                       "empty value after '-platform'"            -platform ''
refused  "--platform="                        "empty value after '--platform'"           --platform=
refused  "-display ''"                        "empty value after '-display'"             -display ''
refused  "-style="                            "empty value after '-style'"               -style=
# Qt's X11 plugin drops an id it cannot read, and crashes on one the screen does not have.
refused  "-visual abc"                        "'-visual' takes a visual id, such as 0x21, not 'abc'" -visual abc
no_visual="divavadi: the screen has no visual %s, asked for with -visual; 'xdpyinfo' lists those it has"
for visual in 0xdead 0 1; do
    # shellcheck disable=SC2059
    refused_with "-visual $visual"            "$(printf "$no_visual" "$(printf '0x%x' "$visual")")" -visual "$visual"
done
# shellcheck disable=SC2059
refused_with "--visual=0xdead"                "$(printf "$no_visual" 0xdead)"            --visual=0xdead

# A visual the screen has besides its default one, for -visual to choose.
default_visual=$(xdpyinfo | sed -n 's/^ *default visual id: *//p')
other_visual=$(xdpyinfo | sed -n 's/^ *visual id: *//p' | grep -vx "$default_visual" | head -n1)
[[ -n "$other_visual" ]] || fail "the Xvfb has no visual but its default one"
# The icon of -icon: one of a single pixel, unlike any of the game's own.
base64 -d >"$WORK_DIR/pixel.png" <<<'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=='
printf 'QWidget { font-style: italic; }\n' >"$WORK_DIR/sheet.qss"
mkdir "$WORK_DIR/plugins"
display=$DISPLAY
#        name                                 wait     check                     arguments
started  "-display"                           window   -                         -display "$display"
started  "-platform offscreen"                handler  -                         -platform offscreen
started  "--platform offscreen"               handler  -                         --platform offscreen
started  "-platform with -style and -reverse" handler  -                         -platform offscreen -style fusion -reverse
started  "-style=NAME, -qwindowgeometry"      window   "at_position 10 10"       -display "$display" -style=fusion -qwindowgeometry 300x320+10+10
# Every option of Qt's that takes a value, as -name=value and --name=value: Qt reads most of them only as two
# words, and each must still take effect. Where nothing outside the game shows the effect, it must start.
for dashes in - --; do
    started "${dashes}display=D"              window   -                         "${dashes}display=$display"
    started "${dashes}platform=offscreen"     handler  -                         "${dashes}platform=offscreen"
    started "${dashes}geometry=+30+40"        window   "at_position 30 40"       -display "$display" "${dashes}geometry=+30+40"
    started "${dashes}qwindowgeometry=+50+60" window   "at_position 50 60"       -display "$display" "${dashes}qwindowgeometry=+50+60"
    started "${dashes}title=Другой"           window   "titled Другой"           -display "$display" "${dashes}title=Другой"
    started "${dashes}qwindowtitle=Другой"    window   "titled Другой"           -display "$display" "${dashes}qwindowtitle=Другой"
    started "${dashes}icon=FILE"              window   "with_icon_of '1 x 1'"    -display "$display" "${dashes}icon=$WORK_DIR/pixel.png"
    started "${dashes}qwindowicon=FILE"       window   "with_icon_of '1 x 1'"    -display "$display" "${dashes}qwindowicon=$WORK_DIR/pixel.png"
    started "${dashes}name=puzzle"            window   "instance_named puzzle"   -display "$display" "${dashes}name=puzzle"
    started "${dashes}visual=ID"              window   "on_visual $other_visual" -display "$display" "${dashes}visual=$other_visual"
    started "${dashes}session=ID_KEY"         window   "in_session s1"           -display "$display" "${dashes}session=s1_k1"
    started "${dashes}style=fusion"           window   -                         -display "$display" "${dashes}style=fusion"
    started "${dashes}stylesheet=FILE"        window   -                         -display "$display" "${dashes}stylesheet=$WORK_DIR/sheet.qss"
    started "${dashes}platformtheme=none"     window   -                         -display "$display" "${dashes}platformtheme=none"
    started "${dashes}platformpluginpath=DIR" window   -                         -display "$display" "${dashes}platformpluginpath=$WORK_DIR/plugins"
    started "${dashes}plugin=none"            window   -                         -display "$display" "${dashes}plugin=none"
    started "${dashes}qmljsdebugger=port:N"   window   -                         -display "$display" "${dashes}qmljsdebugger=port:3768"
done
echo "command line: all $checked cases as expected"
