#!/usr/bin/env bash
# The Windows game, cross-built on Debian: the toolchain (Qt and libjpeg-turbo from Debian's own sources, built
# once for MinGW-w64 and cached), divavadi.exe and its suites, the suites and the game under Wine, the installer.
# usage: scripts/windows.sh [toolchain | build | all | ci [CMAKE-OPTION...] | test [CTEST-ARGUMENTS...]]
#   toolchain  the toolchain alone, built or taken from the cache
#   build      then divavadi.exe, the suites and the installer in build/windows
#   all        then the suites, the game and the installer under Wine (the default)
#   ci         as all, in the C locale, but where the toolchain is not cached and building it would not end
#              before DIVAVADI_CI_DEADLINE (seconds since 1970, as CI sets it), says so in one line and
#              stops with 0
#   test       as all, with ctest's own arguments: scripts/windows.sh test -R wine_game
# build, all and ci pass the CMake options on to the configuration, as scripts/package.sh does:
#   scripts/windows.sh build -DDIVAVADI_ABOUT_AUTHOR='Jana Nováková'
# DIVAVADI_JOBS sets the build jobs (default: every core); DIVAVADI_WINDOWS_CACHE the toolchain's folder
# (default: $XDG_CACHE_HOME/divavadi-windows, ~/.cache when unset, and /var/cache/divavadi-windows for root).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

what=${1:-all}
[[ $# -gt 0 ]] && shift
cmake_options=()
ctest_arguments=()
case "$what" in
    toolchain) [[ $# -eq 0 ]] || what=usage ;;
    build | all | ci) cmake_options=("$@") ;;
    test) ctest_arguments=("$@") ;;
    *) what=usage ;;
esac
if [[ "$what" == usage ]]; then
    echo "usage: $0 [toolchain | build | all | ci [CMAKE-OPTION...] | test [CTEST-ARGUMENTS...]]" >&2
    exit 2
fi
# CI meets the suites as a bare container or cron would: with no locale at all.
[[ "$what" == ci ]] && unset LANG LC_ALL LC_CTYPE

jobs=${DIVAVADI_JOBS:-$(nproc)}
target=x86_64-w64-mingw32
build_dir=$repo/build/windows

STEPS_PREFIX=windows
source "$repo/scripts/steps.sh"
on_exit() {
    local rc=$?
    (( rc == 0 )) || echo "windows: FAILED in step «$step_name» after $(elapsed) (exit $rc)" >&2
}
trap on_exit EXIT

# Run as root (through sudo, say) in a clone of an ordinary user's, what it writes into the clone is given back
# to the clone's owner, so that the user's own later builds can write there. The cache is root's own.
if (( EUID == 0 )); then
    clone_owner=$(stat -c %u:%g "$repo")
    if [[ "${clone_owner%:*}" != 0 ]]; then
        give_back() { [[ ! -d "$repo/build" ]] || chown -R --from=0 "$clone_owner" "$repo/build"; }
        trap 'rc=$?; give_back; (exit $rc); on_exit' EXIT
    fi
fi

# run LOG COMMAND...: a long, chatty command with its output in LOG, whose tail is shown when it fails.
run() {
    local log=$1
    shift
    "$@" >>"$log" 2>&1 </dev/null || { echo "windows: failed: $* (the last lines of $log)" >&2; tail -n 40 "$log" >&2; return 1; }
}

source_version() { dpkg-query -W -f='${source:Version}' "$1"; }

step "packages"
scripts/install-deps.sh windows

# The cross-built Qt must be the very version whose host tools (moc, rcc, uic) it is built with, so the
# sources fetched are those of the installed qt6-base-dev; libjpeg-turbo is the Linux build's, too.
qt_version=$(source_version qt6-base-dev)
jpeg_version=$(source_version libjpeg62-turbo-dev)
mingw_version=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
# Bumped whenever the way the toolchain is configured changes, so that an older build is not taken for it.
recipe=4
# The key leaves out the epochs (libjpeg-turbo's 1:): a colon in a folder's name breaks the PATH-like lists
# that build tools keep folders in.
key=qtbase-${qt_version#*:}+libjpeg-turbo-${jpeg_version#*:}+mingw-gcc-$mingw_version+r$recipe
if [[ -n "${DIVAVADI_WINDOWS_CACHE:-}" ]]; then
    cache=$DIVAVADI_WINDOWS_CACHE
elif (( EUID == 0 )); then
    cache=/var/cache/divavadi-windows
else
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/divavadi-windows
fi
prefix=$cache/$key
qt_toolchain=$prefix/lib/cmake/Qt6/qt.toolchain.cmake

# apt_get ARGS...: apt-get with its own source list, lists and archives under WORK, so that the machine's own
# apt configuration and state stay as they are.
apt_get() { apt_tool apt-get -q "$@"; }
apt_tool() {
    local tool=$1
    shift
    "$tool" -o Dir::Etc::SourceList="$work/apt/sources.list" -o Dir::Etc::SourceParts="$work/apt/sources.list.d" \
        -o Dir::State="$work/apt/state" -o Dir::Cache="$work/apt/cache" -o Dir::State::status=/var/lib/dpkg/status \
        -o APT::Sandbox::User="$(id -un)" "$@"
}

# fetch_sources NAME=VERSION...: the source packages' files into the work folder. A mirror may carry a source's
# archives but not its .dsc (Debian 13's libjpeg-turbo on some); the .dsc only repeats the Sources index's
# entry, against whose checksums apt has just checked the archives, so it is then written from that entry.
fetch_sources() {
    local wanted name version dsc
    (cd "$work" && apt_get source --download-only "$@") >>"$work/apt.log" 2>&1 </dev/null || true
    for wanted in "$@"; do
        name=${wanted%%=*} version=${wanted#*=}
        dsc=$work/${name}_${version#*:}.dsc
        [[ -f "$dsc" ]] && continue
        echo "windows: the mirror has no $(basename "$dsc"): written from the Sources index" | tee -a "$work/apt.log"
        # shellcheck disable=SC2094  # awk is given the file's name only, never reads the file
        apt_tool apt-cache showsrc "$name" | awk -v version="$version" -v dsc="$(basename "$dsc")" '
            /^$/ { if (mine) exit; next }
            /^Package: / { block = "Source: " substr($0, 10) "\n"; mine = 0; next }
            /^Version: / { mine = (substr($0, 10) == version) }
            /^ / && index($0, " " dsc) { next }
            { block = block $0 "\n" }
            END { if (mine) printf "%s", block }
        ' >"$dsc"
        [[ -s "$dsc" ]] || { echo "windows: no source $wanted in the Sources index (see $work/apt.log)" >&2; return 1; }
    done
}

# The deb-src twins of the machine's own Debian entries for this release: one-line entries and deb822 files alike.
write_source_list() {
    local codename file
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    mkdir -p "$work/apt/sources.list.d" "$work/apt/state/lists/partial" "$work/apt/cache/archives/partial"
    : >"$work/apt/sources.list"
    if [[ -f /etc/apt/sources.list ]]; then
        sed -n -E "s/^[[:space:]]*deb[[:space:]]+(.*[[:space:]]$codename([-/][^[:space:]]*)?[[:space:]].*)$/deb-src \\1/p" \
            /etc/apt/sources.list >>"$work/apt/sources.list"
    fi
    for file in /etc/apt/sources.list.d/*.list; do
        [[ -f "$file" ]] || continue
        sed -n -E "s/^[[:space:]]*deb[[:space:]]+(.*[[:space:]]$codename([-/][^[:space:]]*)?[[:space:]].*)$/deb-src \\1/p" \
            "$file" >>"$work/apt/sources.list"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -f "$file" ]] || continue
        # Stanzas are separated by blank lines; only those of this release, with deb in their types, are kept.
        awk -v codename="$codename" '
            function flush() {
                if (stanza != "" && is_deb && of_release) print stanza "\n"
                stanza = ""; is_deb = 0; of_release = 0
            }
            /^[[:space:]]*$/ { flush(); next }
            /^[[:space:]]*#/ { next }
            /^Types:/ { if ($0 ~ /[[:space:]]deb([[:space:]]|$)/) is_deb = 1; $0 = "Types: deb-src" }
            /^Suites:/ { if ($0 ~ "[[:space:]]" codename "([-/][^[:space:]]*)?([[:space:]]|$)") of_release = 1 }
            { stanza = stanza (stanza == "" ? "" : "\n") $0 }
            END { flush() }
        ' "$file" >"$work/apt/sources.list.d/$(basename "$file")"
    done
    grep -q . "$work/apt/sources.list" "$work/apt/sources.list.d"/* 2>/dev/null ||
        { echo "windows: no apt entry for $codename in /etc/apt to take the sources from" >&2; return 1; }
}

build_toolchain() {
    # A finished toolchain is only read: a cache that root filled serves every user of the machine.
    if [[ -f "$prefix/.complete" ]]; then
        echo "windows: the toolchain from the cache: $prefix"
        return 0
    fi
    if ! mkdir -p "$cache" 2>/dev/null || [[ ! -w "$cache" ]]; then
        echo "windows: cannot write the toolchain's cache $cache: set DIVAVADI_WINDOWS_CACHE to a folder of yours" >&2
        return 1
    fi
    # One build at a time: a second run waits for the first and then takes its result.
    exec {lock}>"$prefix.lock"
    flock "$lock"
    if [[ -f "$prefix/.complete" ]]; then
        echo "windows: the toolchain from the cache, built meanwhile: $prefix"
        return 0
    fi
    echo "windows: building the toolchain $key with $jobs jobs (logs in $prefix.work)"
    work=$prefix.work
    rm -rf "$work" "$prefix"
    mkdir -p "$work" "$prefix"

    step "toolchain: sources"
    write_source_list
    run "$work/apt.log" apt_get update
    fetch_sources "qt6-base=$qt_version" "libjpeg-turbo=$jpeg_version"
    # dpkg-source applies Debian's patches, as for the Linux build.
    (cd "$work" && run "$work/apt.log" dpkg-source -x qt6-base_*.dsc qtbase)
    (cd "$work" && run "$work/apt.log" dpkg-source -x libjpeg-turbo_*.dsc libjpeg-turbo)
    rm -f "$work"/*.tar.* "$work"/*.dsc

    # What both builds are compiled with: the POSIX-thread MinGW compiler (std::thread and std::mutex in
    # the game), and its runtime linked in, so that the programs need none of its DLLs.
    # Qt's own toolchain file loads this one from where it was at Qt's build: it stays in the cache.
    cat >"$prefix/mingw.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $target-gcc-posix)
set(CMAKE_CXX_COMPILER $target-g++-posix)
set(CMAKE_RC_COMPILER $target-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$target $prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

    step "toolchain: libjpeg-turbo $jpeg_version"
    run "$work/libjpeg-turbo.log" cmake -S "$work/libjpeg-turbo" -B "$work/libjpeg-turbo-build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw.cmake" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=ON
    run "$work/libjpeg-turbo.log" cmake --build "$work/libjpeg-turbo-build" -j "$jobs"
    run "$work/libjpeg-turbo.log" cmake --install "$work/libjpeg-turbo-build"
    # The programs and manual pages of the install are for a Windows shell, not for this build.
    rm -rf "${prefix:?}/bin" "$prefix/share/man" "$prefix/share/doc"

    step "toolchain: qtbase $qt_version"
    # Static, as the game is one program: what it uses of Qt is linked in, the Windows platform plugin too.
    # Only Core, Gui, Widgets, the platform plugin and Test (for the suites) are built; the image formats
    # the game reads are PNG (Qt's own) and JPEG (libjpeg-turbo, directly). Qt's JPEG plugin is built on
    # the same libjpeg-turbo for the decoder's suite, which checks the game's decoder against it; the game
    # leaves it out. Debian's sources lack the tablet header wintab.h, so tablet events are left out.
    # Direct2D stays: Qt's DirectWrite font code is built only with it.
    run "$work/qtbase.log" cmake -S "$work/qtbase" -B "$work/qtbase-build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw.cmake" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DBUILD_SHARED_LIBS=OFF -DFEATURE_static_runtime=ON \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF -DQT_BUILD_MANUAL_TESTS=OFF \
        -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF \
        -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_opengl=OFF -DINPUT_opengl=no \
        -DFEATURE_vulkan=OFF -DFEATURE_openssl=OFF -DFEATURE_icu=OFF -DFEATURE_zstd=OFF \
        -DFEATURE_jpeg=ON -DFEATURE_system_jpeg=ON -DFEATURE_gif=OFF -DFEATURE_ico=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_harfbuzz=OFF \
        -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF \
        -DFEATURE_tabletevent=OFF \
        -DFEATURE_testlib=ON -DFEATURE_widgets=ON -DFEATURE_accessibility=ON
    run "$work/qtbase.log" cmake --build "$work/qtbase-build" -j "$jobs"
    run "$work/qtbase.log" cmake --install "$work/qtbase-build"
    [[ -f "$qt_toolchain" ]] || { echo "windows: qtbase installed no $qt_toolchain" >&2; return 1; }

    step "toolchain: clean-up"
    du -sh "$work" "$prefix"
    rm -rf "$work"
    touch "$prefix/.complete"
}

step "toolchain"
# A cold toolchain took 2410 CPU seconds here (user and system time, 15 cores, 8 jobs: 6 min 02 s), and
# 19 min 30 s on 2 cores; the game, its suites and their run under Wine take about 3 minutes more on 2 cores.
if [[ "$what" == ci && ! -f "$prefix/.complete" && -n "${DIVAVADI_CI_DEADLINE:-}" ]]; then
    seconds_left=$(( DIVAVADI_CI_DEADLINE - $(date +%s) ))
    cores=$(( jobs < $(nproc) ? jobs : $(nproc) ))
    needed=$(( 2410 * 105 / 100 / cores + 180 ))
    if (( needed > seconds_left )); then
        echo "windows: skipped: the toolchain is not cached and a cold build takes about $(( needed / 60 )) min on" \
            "$cores cores, more than the $(( seconds_left / 60 )) min CI has left (build it once with" \
            "scripts/windows.sh toolchain)"
        trap - EXIT
        exit 0
    fi
fi
build_toolchain
end_step
[[ "$what" == toolchain ]] && { echo "windows: toolchain ready in $(elapsed): $prefix"; exit 0; }

step "build"
# The bell listener of the Linux suites, for this machine: it hears the X bell that Wine's MessageBeep rings.
mkdir -p "$build_dir/host"
g++ -O2 -Wall -Wextra -Werror -o "$build_dir/host/bell_listener" tests/e2e/bell_listener.cpp -lX11
# The game's facts the suites' scripts know its windows by, as a Linux build writes them: print_facts run here.
# shellcheck disable=SC2046  # pkg-config's flags are words of their own
g++ -std=c++17 -Wall -Wextra -Werror -fPIC -Iui -Igame $(pkg-config --cflags Qt6Core) -o "$build_dir/host/print_facts" \
    tests/harness/print_facts.cpp $(pkg-config --libs Qt6Core)
"$build_dir/host/print_facts" "$build_dir/host/facts.sh"
export DIVAVADI_FACTS=$build_dir/host/facts.sh
cmake -S . -B "$build_dir" -G Ninja --log-level=WARNING -DCMAKE_TOOLCHAIN_FILE="$qt_toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DDIVAVADI_WERROR=ON -DBUILD_TESTING=ON -DDIVAVADI_LINT=OFF \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$repo/tests/wine/run-suite.sh" \
    -DDIVAVADI_BELL_LISTENER="$build_dir/host/bell_listener" "${cmake_options[@]}"
cmake --build "$build_dir" -j "$jobs"
installer=$(ls "$build_dir"/divavadi-*-setup.exe)
end_step
echo "windows: built $build_dir/divavadi.exe ($(du -k "$build_dir/divavadi.exe" | cut -f1) KiB) and $installer ($(du -k "$installer" | cut -f1) KiB)"
[[ "$what" == build ]] && exit 0

step "tests under Wine"
# A subshell, so that the X server and Wine's prefix, with their clean-up, end with it.
(
    source tests/harness/x-session.sh
    source tests/wine/wine-session.sh
    start_xvfb
    start_window_manager
    start_wine
    echo "windows: the suites' Wine prefix: wineboot -i took $WINEBOOT_SECONDS s"
    ctest --test-dir "$build_dir" -j "$jobs" --output-on-failure "${ctest_arguments[@]}" | tee "$build_dir/ctest.log"
)
end_step
# The count is the suite's own, as ctest found it: no figure to keep up to date by hand.
tests_run=$(sed -n -E 's/.* tests failed out of ([0-9]+)$/\1/p' "$build_dir/ctest.log")
echo "windows: the Windows build passed under Wine in $(elapsed)${tests_run:+: all $tests_run tests}"
