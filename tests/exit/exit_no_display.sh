#!/usr/bin/env bash
# Started where no display can be had, the game names Qt's cause in one line on stderr and fails with exit code 1, not a core dump.
set -euo pipefail
binary=${1:?usage: exit_no_display.sh PATH-TO-divavadi}

fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/../harness/patience.sh"
source "$(dirname "$0")/../harness/own-font-cache.sh"
work=$(mktemp -d)
auth_server=
trap '[[ -n "$auth_server" ]] && kill "$auth_server" 2>/dev/null; rm -rf "$work"' EXIT
export DBUS_SESSION_BUS_ADDRESS=disabled: XDG_RUNTIME_DIR="$work"
unset QT_QPA_PLATFORMTHEME QT_LOGGING_RULES QT_FATAL_WARNINGS QT_FATAL_CRITICALS XDG_SESSION_TYPE
# The rows where Qt aborts would leave core files.
ulimit -c 0

# A display number that no server answers on, abstract sockets included.
free_display=
for n in $(seq 170 260); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]] && ! xdpyinfo -display ":$n" >/dev/null 2>&1; then
        free_display=":$n"
        break
    fi
done
[[ -n "$free_display" ]] || fail "found no free display number"

# A Wayland socket that refuses: bound, then left without a listener.
perl -MIO::Socket::UNIX -e 'IO::Socket::UNIX->new(Type => SOCK_STREAM(), Local => $ARGV[0], Listen => 1) or die "$!\n"' \
    "$work/dead-wayland"

# An X server that wants a cookie (one of its own, in a file only it reads) which the game is not given.
perl -e 'open my $f, ">", $ARGV[0] or die "$!\n"; binmode $f;
    print $f pack("n n/a* n/a* n/a* n/a*", 65535, "", "", "MIT-MAGIC-COOKIE-1", join("", map { chr(int(rand(256))) } 1 .. 16));' \
    "$work/server-cookie"
exec 3>"$work/auth-display"
Xvfb -displayfd 3 -auth "$work/server-cookie" -nolisten tcp >"$work/auth-xvfb.log" 2>&1 &
auth_server=$!
for _ in $(patience 100); do
    [[ -s "$work/auth-display" ]] && break
    sleep 0.05
done
exec 3>&-
[[ -s "$work/auth-display" ]] || fail "Xvfb did not start: $(cat "$work/auth-xvfb.log")"
auth_display=":$(head -n1 "$work/auth-display")"

# A library of the X11 plugin's that the loader finds but cannot load, found first through LD_LIBRARY_PATH.
mkdir "$work/broken-library"
: >"$work/broken-library/libQt6XcbQpa.so.6"

# run ENV-ARGUMENTS... [-- GAME-ARGUMENTS...]: the game under `env`, output in $work/out and $work/err, exit in $code.
run() {
    local environment=()
    while (( $# > 0 )) && [[ "$1" != -- ]]; do
        environment+=("$1")
        shift
    done
    (( $# > 0 )) && shift
    code=0
    # The outer redirection keeps the shell's own note of an abort out of the test's output.
    { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${environment[@]}" timeout -s KILL 20 "$binary" "$@" \
        >"$work/out" 2>"$work/err" </dev/null; } 2>/dev/null || code=$?
}

# check NAME EXIT REASON-REGEX ENV-ARGUMENTS... [-- GAME-ARGUMENTS...]: exit 1 with the one line
# "divavadi: cannot open a display: REASON"; or exit 134 (Qt's abort) with REASON as Qt prints it.
checked=0
check() {
    local name=$1 expected_code=$2 reason=$3
    shift 3
    run "$@"
    local expected="divavadi: cannot open a display: $reason"
    [[ "$expected_code" -eq 134 ]] && expected=$reason
    [[ "$code" -eq "$expected_code" ]] || fail "$name: exit code $code, expected $expected_code; stderr: $(cat "$work/err")"
    [[ ! -s "$work/out" ]] || fail "$name: printed on stdout: $(cat "$work/out")"
    local lines
    lines=$(wc -l <"$work/err")
    [[ "$lines" -eq 1 ]] || fail "$name: $lines lines on stderr, expected 1:"$'\n'"$(cat "$work/err")"
    grep -Eq "^$expected\$" "$work/err" || fail "$name: stderr is '$(cat "$work/err")', expected '$expected'"
    printf '%-40s exit %3d: %s\n' "$name" "$code" "$(cat "$work/err")"
    checked=$((checked + 1))
}

no_socket='Failed to create wl_display \(No such file or directory\)'
refused='Failed to create wl_display \(Connection refused\)'
# Qt's own messages begin with a capital or a class name, the game's with "divavadi: ".
qt_own_warning='[A-Z].+'

#     name                                    exit reason                                          environment [-- arguments]
check "nothing set"                           1 'no DISPLAY or WAYLAND_DISPLAY is set'
check "DISPLAY empty"                         1 'no DISPLAY or WAYLAND_DISPLAY is set'             DISPLAY=
check "DISPLAY without a server"              1 "could not connect to display $free_display"      DISPLAY="$free_display"
check "-display without a server"             1 "could not connect to display $free_display"      -- -display "$free_display"
check "--display without a server"            1 "could not connect to display $free_display"      -- --display "$free_display"
check "-display= without a server"            1 "could not connect to display $free_display"      -- -display="$free_display"
check "--display= without a server"           1 "could not connect to display $free_display"      -- --display="$free_display"
# The server's own reason, which libxcb writes to stderr by itself, completes the line.
check "X server wants an authorisation"       1 "could not connect to display $auth_display \\(Authorization required.*\\)" \
      DISPLAY="$auth_display" XAUTHORITY="$work/no-authority"
# Qt 6.5 and later blame xcb-cursor for any failure of the X11 plugin: the loader names the library that failed.
check "a library of the X11 plugin broken"    1 "Cannot load library .*/platforms/libqxcb\\.so: \\(?$work/broken-library/libQt6XcbQpa\\.so\\.6: file too short\\)?" \
      DISPLAY="$free_display" LD_LIBRARY_PATH="$work/broken-library"
# The line stays one line, whatever the display's name holds.
check "a line break in -display"              1 "could not connect to display $free_display\\\\nx"  -- -display "$free_display"$'\n'x
check "-platform xcb, no DISPLAY"             1 'could not connect to display'                     -- -platform xcb
check "xcb asked for, no DISPLAY"             1 'could not connect to display'                     QT_QPA_PLATFORM=xcb
check "unknown platform plugin"               1 'Could not find the Qt platform plugin "nonesuch".*' QT_QPA_PLATFORM=nonesuch
check "wayland asked for, no compositor"      1 "$no_socket"                                       QT_QPA_PLATFORM=wayland
check "WAYLAND_DISPLAY names no socket"       1 "$no_socket"                                       WAYLAND_DISPLAY=nonesuch
check "WAYLAND_DISPLAY refuses"               1 "$refused"                                         WAYLAND_DISPLAY=dead-wayland
check "Wayland session, X display dead"       1 "could not connect to display $free_display"      XDG_SESSION_TYPE=wayland \
      WAYLAND_DISPLAY=dead-wayland DISPLAY="$free_display"
check "platform debug messages asked for"     1 "could not connect to display $free_display"      DISPLAY="$free_display" \
      'QT_LOGGING_RULES=qt.qpa.*=true'
# A device path inside this test's own folder, which no package can have made.
no_device="$work/no-framebuffer"
check "linuxfb without a framebuffer"         1 "Failed to open framebuffer $no_device \\(No such file or directory\\)" \
      QT_QPA_PLATFORM=linuxfb:fb="$no_device"
# Qt warns of the missing runtime folder first: the framebuffer is still the cause named.
check "linuxfb, no XDG_RUNTIME_DIR"           1 "Failed to open framebuffer $no_device \\(No such file or directory\\)" \
      -u XDG_RUNTIME_DIR TMPDIR="$work" QT_QPA_PLATFORM=linuxfb:fb="$no_device"
check "eglfs without a framebuffer"           1 "EGLFS: Failed to open $no_device"                 QT_QPA_PLATFORM=eglfs \
      QT_QPA_EGLFS_INTEGRATION=none QT_QPA_EGLFS_FB="$no_device"
# Not a display fault: warnings made fatal abort as Qt has them do, with Qt's first warning printed, not a
# line of the game's: Qt 6.4 warns of the runtime folder (and makes one of its own, under TMPDIR), Qt 6.8
# of the offscreen plugin's first window.
check "warnings fatal, no XDG_RUNTIME_DIR"    134 "$qt_own_warning"                                -u XDG_RUNTIME_DIR \
      TMPDIR="$work" QT_FATAL_WARNINGS=1 QT_QPA_PLATFORM=offscreen

# An address-space limit just too small for the X11 plugin: the dynamic loader's own reason, not
# "Could not load the Qt platform plugin". Below that window the loader fails before the game runs,
# above it the plugin loads and the missing server is the cause. With the Wayland plugin tried first,
# its warning (no compositor) comes before the loader's reason, which still outranks it.
# AddressSanitizer cannot start under such a limit.
address_space_rows() {
    local label=$1 mapped= megabytes
    shift
    for megabytes in $(seq 40 2 240); do
        code=0
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$free_display" \
            FONTCONFIG_FILE="$(own_font_cache "$work")" "$@" prlimit --as=$((megabytes * 1000000)) timeout -s KILL 20 "$binary" >"$work/out" 2>"$work/err" </dev/null || code=$?
        if (( code == 127 )) && grep -q 'error while loading shared libraries' "$work/err"; then
            continue
        fi
        # Just above the loader's failures, Qt's own libraries can run out as they initialise, before main:
        # an uncaught std::bad_alloc, or libgomp's exit with its own line. Only below the window, before any
        # limit gave the loader's reason.
        if [[ -z "$mapped" ]] && (( code == 134 )) && grep -q "^terminate called after throwing an instance of 'std::bad_alloc'" "$work/err"; then
            continue
        fi
        if [[ -z "$mapped" ]] && (( code == 1 )) && grep -q '^libgomp: Out of memory allocating' "$work/err"; then
            continue
        fi
        if grep -Fxq "divavadi: cannot open a display: could not connect to display $free_display" "$work/err"; then
            break
        fi
        # Just below the window, the game cannot start its drawing thread, or Qt cannot even read the
        # plugins' metadata and says it found none: causes of their own, each in its one line; the rows
        # above them must still give the loader's reason.
        if (( code == 1 )) && grep -Eq '^divavadi: cannot start the game.s threads: |^divavadi: cannot open a display: Could not find the Qt platform plugin "(wayland|xcb)" in ""$' "$work/err" &&
            [[ $(wc -l <"$work/err") -eq 1 ]]; then
            continue
        fi
        # With the Wayland plugin tried first, its libraries (fontconfig) can die of the shortage themselves,
        # below the window and, on Qt 6.8, inside it (what they write goes where the game keeps what
        # libraries write during start-up). Only the rows the game answers must name the loader's reason.
        if (( code > 128 )) && [[ "$label" == wayland* || -z "$mapped" ]]; then
            continue
        fi
        [[ "$code" -eq 1 && $(wc -l <"$work/err") -eq 1 ]] \
            || fail "$label ${megabytes} MB: exit code $code, stderr: $(cat "$work/err")"
        grep -Eq '^divavadi: cannot open a display: Cannot load library .*/platforms/libqxcb\.so: .*failed to map segment' "$work/err" \
            || fail "$label ${megabytes} MB: stderr is '$(cat "$work/err")', expected the loader's reason"
        mapped="$mapped ${megabytes}"
        printf '%-40s exit %3d: %s\n' "$label ${megabytes} MB" "$code" "$(cat "$work/err")"
    done
    [[ -n "$mapped" ]] || fail "$label: no limit from 40 to 240 MB left the X11 plugin unmapped"
    checked=$((checked + 1))
}
if grep -q libasan <<<"$(ldd "$binary")"; then
    echo "address-space limit: not run, the binary is built with AddressSanitizer"
else
    address_space_rows "address space"
    address_space_rows "wayland;xcb, address space" QT_QPA_PLATFORM='wayland;xcb'
fi
echo "no display: all $checked cases as expected"
