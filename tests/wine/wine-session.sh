# Wine on a private X server, for the Windows build's suites and end-to-end runs: a prefix of its own inside
# WORK_DIR, made by wineboot, and its wineserver ended with it. Sourced after tests/harness/x-session.sh.

WINE=${WINE:-/usr/lib/wine/wine64}
WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver}
[[ -x "$WINE" ]] || fail "no Wine at $WINE: install the Debian package wine64 (scripts/install-deps.sh windows)"

# Chatter off; no Mono and no Gecko, whose installers would otherwise ask for a download in a dialog.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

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
    XDG_CONFIG_HOME="$WORK_DIR/config" openbox --sm-disable >"$WORK_DIR/openbox.log" 2>&1 &
    WM_PID=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.05
    done
    fail "openbox did not start: $(cat "$WORK_DIR/openbox.log")"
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
