# Wine on a private X server, for the Windows build's suites and end-to-end runs: a prefix of its own inside
# WORK_DIR, made by wineboot, and its wineserver ended with it. Sourced after tests/harness/x-session.sh.

WINE=${WINE:-/usr/lib/wine/wine64}
WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver}
[[ -x "$WINE" ]] || fail "no Wine at $WINE: install the Debian package wine64 (scripts/install-deps.sh windows)"

# Chatter off; no Mono and no Gecko, whose installers would otherwise ask for a download in a dialog; no menu
# builder, which would put the prefix's programs, icons and file types into the desktop's menus.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# A home of the run's own besides, for what Wine or the window manager would keep there: the user's is left
# as it was. home_left_alone checks that it was.
OUTER_HOME=${HOME:-}
export HOME="$WORK_DIR/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache" \
    XDG_STATE_HOME="$HOME/.local/state"
mkdir -p "$HOME"
touch "$WORK_DIR/started"

# wineserver -k ends every process of the prefix, then the server; it goes before the folder does.
stop_wine() {
    [[ -n "${WINEPREFIX:-}" && -d "$WINEPREFIX" ]] || return 0
    "$WINESERVER" -k 2>/dev/null || true
    "$WINESERVER" -w 2>/dev/null || true
    return 0
}
trap 'stop_wine; [[ -n "${WM_PID:-}" ]] && kill "$WM_PID" 2>/dev/null; cleanup' EXIT

# start_wine: makes the prefix in WORK_DIR (Xvfb already up); WINEBOOT_SECONDS says how long it took.
start_wine() {
    export WINEPREFIX="$WORK_DIR/wine"
    local started=$SECONDS
    "$WINE" wineboot -i >"$WORK_DIR/wineboot.log" 2>&1 || fail "wineboot -i failed: $(tail -n 20 "$WORK_DIR/wineboot.log")"
    # wineboot returns before the programs it started have settled.
    "$WINESERVER" -w
    WINEBOOT_SECONDS=$((SECONDS - started))
    # Wine's own fonts (Tahoma, the system's UI face, and MS Sans Serif among them) are put into the prefix
    # by the 32-bit half of wineboot, which Debian's wine64 alone does not have: without them the prefix
    # has only the host's fonts, as no Windows has.
    local fonts=/usr/share/wine/fonts
    [[ -d "$fonts" ]] || fail "no Wine fonts in $fonts: install the Debian package fonts-wine"
    ln -sf "$fonts"/* "$WINEPREFIX/drive_c/windows/Fonts/"
}

# start_window_manager: openbox on the Xvfb, as every Windows desktop has its window manager. Without one,
# Wine waits two seconds for each window it hides to be withdrawn by a manager that is not there.
start_window_manager() {
    command -v openbox >/dev/null || fail "openbox is missing: scripts/install-deps.sh windows installs it"
    openbox --sm-disable >"$WORK_DIR/openbox.log" 2>&1 &
    WM_PID=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.05
    done
    fail "openbox did not start: $(cat "$WORK_DIR/openbox.log")"
}

# wine_window PROGRAM TITLE [SECONDS]: prints the id of a visible window of PROGRAM (Wine's X class for a
# window is its program's file name in lower case: divavadi.exe; * for any) titled TITLE exactly, waiting up
# to SECONDS (default 10), and failing at once when the game has ended meanwhile. The title is read from the
# UTF-8 _NET_WM_NAME: the legacy WM_NAME, which xdotool's --name reads, is in the locale's character set, a ?
# for each Cyrillic letter in the C locale.
wine_window() {
    local program=$1 title=$2 seconds=${3:-10} id name
    for _ in $(seq $((seconds * 20))); do
        for id in $(program_windows "$program"); do
            name=$(window_title "$id")
            [[ "$name" == "$title" ]] && { echo "$id"; return 0; }
        done
        if [[ -n "${GAME_PID:-}" ]] && ! kill -0 "$GAME_PID" 2>/dev/null; then
            fail "the game ended while waiting for a window «$title»: $(tail -n 20 "${GAME_LOG:-$WORK_DIR/game.log}" 2>/dev/null)"
        fi
        sleep 0.05
    done
    fail "no window of $program titled «$title» within $seconds s (its windows: $(program_titles "$program"))"
}
# window_title WINDOW: its UTF-8 title, as Wine sets it whatever the locale.
window_title() {
    LC_ALL=C.UTF-8 xprop -id "$1" -notype _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p'
}
# program_windows PROGRAM: the ids of PROGRAM's visible windows (* for every program's).
program_windows() {
    if [[ "$1" == '*' ]]; then
        xdotool search --onlyvisible --name . 2>/dev/null || true
    else
        xdotool search --onlyvisible --class "^${1//./\\.}\$" 2>/dev/null || true
    fi
}
# program_titles PROGRAM: the titles of PROGRAM's visible windows, each in «», for a failure's message.
program_titles() {
    local id
    for id in $(program_windows "$1"); do
        printf '«%s» ' "$(window_title "$id")"
    done
}

# home_left_alone: fails when the home the run was started with has gained anything since where Wine's menu
# builder (menu entries, desktop folders, menus, MIME types, icons), Wine itself or openbox would write.
home_left_alone() {
    [[ -n "$OUTER_HOME" && -d "$OUTER_HOME" ]] || return 0
    local place places=() new
    for place in .local/share/applications .local/share/desktop-directories .local/share/mime .local/share/icons \
        .config/menus .config/openbox .cache/openbox .wine; do
        [[ -e "$OUTER_HOME/$place" ]] && places+=("$OUTER_HOME/$place")
    done
    (( ${#places[@]} )) || return 0
    new=$(find "${places[@]}" -newer "$WORK_DIR/started" -print 2>/dev/null | head -n 5 || true)
    [[ -z "$new" ]] || fail "the run wrote into the home $OUTER_HOME: $new"
}

# A Windows path's place in the prefix: C:\Program Files\x -> $WINEPREFIX/drive_c/Program Files/x.
unix_path() { local path=${1#[Cc]:\\}; echo "$WINEPREFIX/drive_c/${path//\\//}"; }

# pixel_at WINDOW X Y: the colour at X, Y of WINDOW's contents, as rrggbb (X's TrueColor, 32 bits a pixel).
pixel_at() {
    local dump=$WORK_DIR/pixel.xwd header
    xwd -silent -id "$1" >"$dump" || fail "xwd could not read window $1"
    # The header is big-endian 32-bit fields: its size, ..., byte order (7), bits per pixel (11), bytes
    # per line (12), ..., colour map entries (19).
    read -r -a header < <(od -An -v -N 80 -t u1 "$dump" | tr -s ' \n' ' ')
    field() { echo $(( (header[$1 * 4] << 24) | (header[$1 * 4 + 1] << 16) | (header[$1 * 4 + 2] << 8) | header[$1 * 4 + 3] )); }
    local size order bits line colors
    size=$(field 0) order=$(field 7) bits=$(field 11) line=$(field 12) colors=$(field 19)
    [[ "$bits" -eq 32 ]] || fail "window $1: $bits bits a pixel, not 32"
    local bytes
    read -r -a bytes < <(od -An -v -j $(( size + colors * 12 + $3 * line + $2 * 4 )) -N 4 -t u1 "$dump")
    # LSBFirst (0): blue, green, red, unused; MSBFirst: unused, red, green, blue.
    if [[ "$order" -eq 0 ]]; then
        printf '%02x%02x%02x\n' "${bytes[2]}" "${bytes[1]}" "${bytes[0]}"
    else
        printf '%02x%02x%02x\n' "${bytes[1]}" "${bytes[2]}" "${bytes[3]}"
    fi
}

# near COLOR EXPECTED: each of red, green and blue within 40 of the expected (JPEG and scaling blur them).
near() {
    local channel a b
    for channel in 0 2 4; do
        a=$((16#${1:channel:2})) b=$((16#${2:channel:2}))
        (( a - b <= 40 && b - a <= 40 )) || return 1
    done
}
