#!/usr/bin/env bash
# Installs the Debian packages that a step needs and that are missing: build, package, test, fuzz, leaks, docs,
# bench, peers, fresh or windows. The install is one line of progress (redrawn on a terminal, else printed once
# at the end); apt's output goes to build/install-deps-STEP.log, or to FILE with --log FILE.
# usage: scripts/install-deps.sh [--log FILE] STEP
set -euo pipefail
log=
if [[ "${1:-}" == --log ]]; then
    log=${2:?usage: $0 [--log FILE] STEP}
    shift 2
fi

# Every name here is the same on each release of scripts/debian-releases.sh and on testing, each release's own
# version of it; none names a version. A few are in some releases only (sometimes_absent below): where the
# release has none, the step leaves it out and says so in one line, with what checks without it. Another
# release is told so, and tried.
source "$(dirname "$0")/debian-releases.sh"
release=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release 2>/dev/null || true)
case " ${DEBIAN_RELEASES[*]} $DEBIAN_TESTING " in
    *" $release "*) ;;
    *) echo "install-deps: this is not one of the Debian releases the game is tested on (${DEBIAN_RELEASES[*]} $DEBIAN_TESTING)" >&2 ;;
esac
# make is CMake's default generator, for a plain `cmake -S . -B build`; the presets use Ninja. libxcb lists
# the X visuals that -visual is checked against, libxcb-randr the screens QT_SCREEN_SCALE_FACTORS names.
build=(cmake make ninja-build g++ qt6-base-dev libjpeg62-turbo-dev libxcb1-dev libxcb-randr0-dev fonts-dejavu-core)
# cpack -G DEB reads the binary's library dependencies with file and dpkg-shlibdeps, and takes Debian's
# build flags from dpkg-buildflags.
package=("${build[@]}" dpkg-dev file)
# The debug preset builds the benchmarks too (so warnings and clang-tidy cover them): their libraries are here.
# lintian, man-db (man --warnings) and appstream-util check the package.
test=("${package[@]}" libgtest-dev libbenchmark-dev xvfb xdotool x11-utils x11-apps
      desktop-file-utils appstream appstream-util lintian man-db qt6-translations-l10n
      clang-format clang-tidy libx11-dev libxdamage-dev libxtst-dev procps x11-xkb-utils openbox
      qt6-gtk-platformtheme)
# The lint's checks of the shell scripts and the Python clients.
test+=(shellcheck pyflakes3)
# The package is built twice and compared; diffoscope says where two builds differ.
test+=(diffoscope-minimal)
# The Wayland run: a compositor with its X server, and Qt's Wayland plugin as desktops have it.
test+=(weston xwayland qt6-wayland)
# The screen-reader runs: a session bus, the accessibility bus and registry, a client of it in Python, Orca
# and the speech server it speaks through; the locales' sources, from which the Orca run builds the Russian
# locale it plays in with localedef (libc-bin's, on every Debian).
test+=(dbus-daemon at-spi2-core gir1.2-atspi-2.0 python3-gi orca speech-dispatcher locales)
# The raw D-Bus messages to the game's accessibility objects: the stock tools that introspect them (busctl,
# gdbus) and the bus monitor that counts the game's questions to the registry.
test+=(systemd libglib2.0-bin dbus-bin)
# The fuzz target is configured with the tests, whose configuration looks for GoogleTest and the X test headers.
# clang and its runtime (libFuzzer, the sanitizers) by their unversioned names, the release's own version of each.
fuzz=("${build[@]}" clang libclang-rt-dev libgtest-dev libx11-dev libxtst-dev)
leaks=("${test[@]}" valgrind)
docs=(imagemagick)
# The core's benchmark is Google Benchmark, the start-up probe speaks Xlib, DAMAGE and XTEST; the peers are
# other fifteen puzzles to time against. The instruction counts run under callgrind, clicked by xdotool, seen by xwd.
bench=("${build[@]}" libbenchmark-dev xvfb libx11-dev libxdamage-dev libxtst-dev hyperfine valgrind xdotool x11-apps)
peers=(sgt-puzzles gnome-taquin)
# The fresh-machine check's own needs on the host: the root is made by debootstrap, the game shown on Xvfb.
fresh=(debootstrap xvfb xdotool git)
# The Windows build: MinGW-w64 with POSIX threads (std::thread), Qt's and libjpeg-turbo's sources unpacked by
# dpkg-source and built with Debian's host Qt tools (moc, rcc, uic), of the versions the Linux build's
# qt6-base-dev and libjpeg62-turbo-dev have, nasm for libjpeg-turbo's SIMD code,
# GoogleTest's sources for the cross-built suites, Wine and a private Xvfb to run them, NSIS for the installer.
# Wine only recommends its fonts (MS Sans Serif among them) and the X extensions its display driver uses.
# xwd (x11-apps) reads the windows' pixels; the bell listener is built for this machine with libx11-dev, the
# game's facts for the suites with pkg-config's Qt flags;
# openbox is the window manager the runs have, as Windows has one.
windows=(cmake ninja-build g++ dpkg-dev xz-utils perl pkg-config qt6-base-dev qt6-base-dev-tools libjpeg62-turbo-dev
         nasm
         g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine64 fonts-wine
         libxrender1 libxrandr2 libxi6 libxcursor1 libxfixes3 libxinerama1 libxcomposite1
         xvfb xdotool x11-utils x11-apps libx11-dev openbox nsis)

# What goes without each, where a release has not got it (Debian testing has none of them).
declare -A sometimes_absent=(
    [appstream-util]="install_layout validates the metainfo with appstreamcli alone"
    [hyperfine]="bench/startup.sh gives its own figures without hyperfine's cross-check"
    [wine64]="the cross-built suites and the installer cannot run here"
    [fonts-wine]="Wine's own fonts are missing too"
)

case "${1:-}" in
    build) wanted=("${build[@]}") ;;
    package) wanted=("${package[@]}") ;;
    test) wanted=("${test[@]}") ;;
    fuzz) wanted=("${fuzz[@]}") ;;
    leaks) wanted=("${leaks[@]}") ;;
    docs) wanted=("${docs[@]}") ;;
    bench) wanted=("${bench[@]}") ;;
    peers) wanted=("${peers[@]}") ;;
    fresh) wanted=("${fresh[@]}") ;;
    windows) wanted=("${windows[@]}") ;;
    *) echo "usage: $0 [--log FILE] build|package|test|fuzz|leaks|docs|bench|peers|fresh|windows" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

candidate() { apt-cache policy "$1" 2>/dev/null | sed -n 's/^ *Candidate: //p'; }
# drop_absent: leaves out of `missing` what the release lacks by apt's lists, one line each. Lists that know
# no package at all (never fetched) tell nothing, and leave everything in.
drop_absent() {
    local kept=() package release known
    [[ ${#missing[@]} -gt 0 ]] || return 0
    known=$(candidate dpkg)
    [[ -n "$known" && "$known" != "(none)" ]] || return 0
    release=$(sed -n 's/^PRETTY_NAME="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' /etc/os-release)
    for package in "${missing[@]}"; do
        if [[ -n "${sometimes_absent[$package]:-}" && "$(candidate "$package")" =~ ^(\(none\))?$ ]]; then
            echo "install-deps $step: $release has no $package, left out: ${sometimes_absent[$package]}"
        else
            kept+=("$package")
        fi
    done
    missing=("${kept[@]}")
}
step=$1
# Known absent before any fetch, so that a step whose only missing packages are those needs no network.
drop_absent
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
    as_root=()
elif command -v sudo >/dev/null; then
    as_root=(sudo)
else
    echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
fi
if [[ -z "$log" ]]; then
    log=$(cd "$(dirname "$0")/.." && pwd)/build/install-deps-$1.log
    mkdir -p "$(dirname "$log")"
fi

# apt's status lines (kind:package:percent:text) come through the pipe, everything else goes to the log.
# sudo closes every descriptor past stderr, so the status descriptor is made inside it.
started=$SECONDS
# The lists first: only fresh ones say what the release lacks.
if ! "${as_root[@]}" apt-get update -q </dev/null >"$log" 2>&1; then
    echo "apt-get update failed; the end of apt's log, $log:" >&2
    tail -n 20 "$log" >&2
    exit 100
fi
drop_absent
[[ ${#missing[@]} -eq 0 ]] && exit 0
line="Installing ${#missing[@]} missing packages (apt's log: $log)"
terminal=0
[[ -t 1 ]] && terminal=1
((terminal)) && printf '%s' "$line"
set +e
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive bash -c '
    exec 3>&1 1>&2
    apt-get install -y -q --no-install-recommends -o APT::Status-Fd=3 "$@"
' bash "${missing[@]}" </dev/null 2>>"$log" | while IFS=: read -r kind _ percent _; do
    case $kind in
        dlstatus) stage=fetching ;;
        pmstatus) stage=installing ;;
        *) continue ;;
    esac
    ((terminal)) && printf '\r%s: %s, %d%%\033[K' "$line" "$stage" "${percent%%.*}"
done
status=${PIPESTATUS[0]}
set -e
((terminal)) && printf '\r\033[K'
if ((status != 0)); then
    echo "Installing ${#missing[@]} missing packages failed (exit $status); the end of apt's log, $log:" >&2
    tail -n 20 "$log" >&2
    exit "$status"
fi
# apt's summary counts what the missing packages brought with them too.
brought=$(sed -n 's/^[0-9]* upgraded, \([0-9]*\) newly installed.*/\1/p' "$log" | tail -n 1)
echo "Installed ${#missing[@]} missing packages${brought:+ ($brought with what they need)} in" \
    "$((SECONDS - started)) s (apt's log: $log)"
