#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks what lands there: the file list, the icons' formats and
# sizes, the desktop entry and AppStream data under their validators, and that they name files really installed:
# the desktop entry's command, looked up on a PATH of the prefix's binary folder, is the installed game.
# Usage: install_layout.sh BUILD_DIR [CONFIG]
set -uo pipefail

build=$1
config=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
app_id=org.divavadi.Divavadi
source "$(dirname "$0")/checks.sh"

for tool in desktop-file-validate appstreamcli file; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is not installed (packages desktop-file-utils, appstream, file)"
        exit 1
    fi
done

# The binary's folder under the prefix, as the build was configured (games unless a packager chose otherwise).
bindir=$(sed -n 's/^DIVAVADI_INSTALL_BINDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$bindir" ] || bindir=games

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

if ! log=$(cmake --install "$build" --prefix "$prefix" ${config:+--config "$config"} 2>&1); then
    echo "$log"
    echo "FAIL: cmake --install failed"
    exit 1
fi

# The whole file list, so a missing file and a stray one (a header, a static library) both show.
expected=$({
    grep -v '^#' "$here/installed-files.txt"
    echo "$bindir/divavadi"
} | LC_ALL=C sort)
actual=$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
if ! difference=$(diff <(echo "$expected") <(echo "$actual")); then
    fail "installed files differ from installed-files.txt (< missing, > unexpected):"
    echo "$difference"
fi

for size in 16 32 48 64 128 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    [ -f "$png" ] || continue  # already reported by the file list
    kind=$(file -b "$png")
    case $kind in
        "PNG image data, $size x $size, "*) ;;
        *) fail "${size}x${size} icon is '$kind'" ;;
    esac
done
svg=$prefix/share/icons/hicolor/scalable/apps/$app_id.svg
if [ -f "$svg" ]; then
    kind=$(file -b "$svg")
    case $kind in
        "SVG Scalable Vector Graphics image"*) ;;
        *) fail "scalable icon is '$kind'" ;;
    esac
fi

desktop=$prefix/share/applications/$app_id.desktop
if [ -f "$desktop" ]; then
    # desktop-file-validate exits 0 on some errors and on every warning, so any output at all is a failure.
    out=$(desktop-file-validate "$desktop" 2>&1)
    rc=$?
    if [ $rc -ne 0 ] || [ -n "$out" ]; then
        fail "desktop-file-validate (exit $rc):"
        echo "$out"
    fi
    # Menus look the icon and the program up by these names; a rename on one side alone breaks the launcher.
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    missing=""
    for size in 16 32 48 64 128 256; do
        [ -f "$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png" ] || missing="$missing ${size}x${size}"
    done
    [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || missing="$missing scalable"
    [ -z "$missing" ] || fail "desktop entry's Icon=$icon is not installed at:$missing"
    exec_line=$(sed -n 's/^Exec=//p' "$desktop")
    exec_name=${exec_line%% *}
    [ "$exec_name" = divavadi ] || fail "desktop entry runs '$exec_name', the program is divavadi"
    # A menu runs the name from PATH; on Debian that PATH holds the games folders.
    found=$(PATH="$prefix/$bindir" command -v "$exec_name" || true)
    [ "$found" = "$prefix/$bindir/divavadi" ] \
        || fail "desktop entry's Exec=$exec_line: on PATH=$prefix/$bindir it finds '$found', not the game"
fi

metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
if [ -f "$metainfo" ]; then
    # Every note down to the pedantic ones counts but one: the id's capitals, the reverse-DNS name that the desktop
    # entry, the icons and the metadata file are all named by (renaming it would rename every installed file).
    # AppStream before 1.0 (Debian 12's 0.16) does not know the developer element that 1.0 asks for instead of
    # developer_name, and says so.
    allowed="^P: $app_id:[0-9]*: cid-contains-uppercase-letter $app_id\$"
    appstream_version=$(appstreamcli --version | sed -n 's/^AppStream version: //p')
    if dpkg --compare-versions "$appstream_version" lt 1.0; then
        allowed+="|^I: $app_id:[0-9]*: unknown-tag developer\$"
    fi
    out=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1)
    rc=$?
    echo "appstreamcli $appstream_version validate --pedantic: exit $rc"
    echo "$out"
    [ $rc -eq 0 ] || fail "appstreamcli validate --pedantic"
    notes=$(echo "$out" | grep -E '^[EWIP]: ' | grep -Ev "$allowed" || true)
    [ -z "$notes" ] || fail "appstreamcli validate --pedantic notes more than the id's capitals:"$'\n'"$notes"
    # A second validator where the release has one (Debian testing has no appstream-util; install-deps.sh says
    # so). Its strict validate also wants a homepage that answers, and the default is a placeholder.
    if command -v appstream-util >/dev/null; then
        out=$(appstream-util validate-relax --nonet "$metainfo" 2>&1)
        rc=$?
        echo "appstream-util validate-relax: exit $rc: $out"
        [ $rc -eq 0 ] || fail "appstream-util validate-relax"
    else
        echo "appstream-util is not installed (not in every release): appstreamcli alone validated the metainfo"
    fi
    provided=$(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo")
    [ "$provided" = divavadi ] || fail "metainfo provides the binary '$provided', the program is divavadi"
    # The tree check also follows the launchable to the installed desktop entry.
    out=$(appstreamcli validate-tree --no-net "$prefix" 2>&1)
    rc=$?
    echo "appstreamcli validate-tree: exit $rc"
    echo "$out"
    [ $rc -eq 0 ] || fail "appstreamcli validate-tree"
fi

binary=$prefix/$bindir/divavadi
if [ -x "$binary" ]; then
    case $(file -b "$binary") in
        ELF*executable*) ;;
        *) fail "$bindir/divavadi is not an ELF executable: $(file -b "$binary")" ;;
    esac
else
    fail "$bindir/divavadi is not installed or not executable"
fi

checks_done "install layout" "all checks passed"
