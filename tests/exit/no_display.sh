#!/usr/bin/env bash
# Started where no display can be had, the game says so in one line on stderr and fails with an exit code, not a core dump.
set -euo pipefail
binary=${1:?usage: no_display.sh PATH-TO-divavadi}

fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export DBUS_SESSION_BUS_ADDRESS=disabled: XDG_RUNTIME_DIR="$work"
unset QT_QPA_PLATFORMTHEME

# A display number that no server answers on, abstract sockets included.
free_display=
for n in $(seq 170 260); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]] && ! xdpyinfo -display ":$n" >/dev/null 2>&1; then
        free_display=":$n"
        break
    fi
done
[[ -n "$free_display" ]] || fail "found no free display number"

# check NAME EXPECTED-LINE-REGEX ENV-ARGUMENTS...: runs the game under `env ENV-ARGUMENTS`.
checked=0
check() {
    local name=$1 expected=$2
    shift 2
    local code=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" timeout -s KILL 20 "$binary" \
        >"$work/out" 2>"$work/err" </dev/null || code=$?
    # 128 and above is death by a signal (abort is 134), 137 the timeout's kill.
    (( code >= 1 && code < 128 )) || fail "$name: exit code $code, expected 1..127; stderr: $(cat "$work/err")"
    [[ ! -s "$work/out" ]] || fail "$name: printed on stdout: $(cat "$work/out")"
    local lines
    lines=$(wc -l <"$work/err")
    [[ "$lines" -eq 1 ]] || fail "$name: $lines lines on stderr, expected 1:"$'\n'"$(cat "$work/err")"
    grep -Eq "^divavadi: cannot open a display: $expected\$" "$work/err" \
        || fail "$name: stderr is '$(cat "$work/err")', expected 'divavadi: cannot open a display: $expected'"
    printf '%-34s exit %d: %s\n' "$name" "$code" "$(cat "$work/err")"
    checked=$((checked + 1))
}

#     name                                expected reason                                   environment
check "nothing set"                       'no DISPLAY or WAYLAND_DISPLAY is set'
check "DISPLAY empty"                     'no DISPLAY or WAYLAND_DISPLAY is set'            DISPLAY=
check "DISPLAY without a server"          "could not connect to display $free_display"     DISPLAY="$free_display"
check "xcb asked for, no DISPLAY"         'could not connect to display'                    QT_QPA_PLATFORM=xcb
check "unknown platform plugin"           'Could not find the Qt platform plugin "nonesuch".*' QT_QPA_PLATFORM=nonesuch
check "wayland asked for, no compositor"  '.+'                                              QT_QPA_PLATFORM=wayland
echo "no display: all $checked cases as expected"
