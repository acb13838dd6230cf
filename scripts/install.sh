#!/usr/bin/env bash
# Builds the release and installs it into PREFIX (/usr/local unless given), or with --uninstall removes from
# PREFIX every file this build installs there, and the game's own folders once empty. The build runs as you;
# only the copy into PREFIX, or the removal, goes through sudo, when PREFIX is not yours to write: nothing in the
# build folder is ever root's.
# usage: scripts/install.sh [--uninstall] [PREFIX [BUILD_DIR]]   (BUILD_DIR: an existing build to install from;
#        build/release, made with the release preset, when not given)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
uninstall=0
if [[ "${1:-}" == --uninstall ]]; then
    uninstall=1
    shift
fi
prefix=$(realpath -m "${1:-/usr/local}")
build=${2:-}

if [[ -z "$build" ]]; then
    build=$root/build/release
    "$root/scripts/install-deps.sh" build
    (cd "$root" && cmake --preset release >/dev/null)
fi
cmake --build "$build" >/dev/null

# What the build installs, staged as you: its list is the list to copy or to remove.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null
mapfile -t files < <(cd "$stage$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)

# The nearest folder that exists is the one whose owner may write what goes below it.
writable=$prefix
until [[ -d "$writable" ]]; do writable=$(dirname "$writable"); done
as_owner=()
if [[ ! -w "$writable" ]]; then
    command -v sudo >/dev/null || { echo "install: $prefix is not yours to write and there is no sudo" >&2; exit 1; }
    as_owner=(sudo)
fi

if ((uninstall)); then
    (cd "$prefix" 2>/dev/null && "${as_owner[@]}" rm -f -- "${files[@]}") || true
    # Only the folders that are the game's alone; the shared ones (bin, share/icons/...) stay, empty or not.
    # shellcheck disable=SC2043  # a list of one, ready for the next folder the game may own
    for folder in share/doc/divavadi; do
        [[ -d "$prefix/$folder" ]] && "${as_owner[@]}" rmdir --ignore-fail-on-non-empty "$prefix/$folder"
    done
    left=0
    for file in "${files[@]}"; do [[ -e "$prefix/$file" || -L "$prefix/$file" ]] && left=$((left + 1)); done
    ((left == 0)) || { echo "install: $left of the game's files are still in $prefix" >&2; exit 1; }
    echo "Removed divavadi from $prefix (${#files[@]} files)"
else
    "${as_owner[@]}" mkdir -p "$prefix"
    # Modes as staged (umask 022 gives the usual 755 and 644); owned by whoever owns the prefix's files.
    "${as_owner[@]}" cp -R --no-preserve=ownership --preserve=mode,timestamps "$stage$prefix/." "$prefix/"
    echo "Installed divavadi into $prefix (${#files[@]} files; scripts/install.sh --uninstall${1:+ $prefix} removes them)"
fi
