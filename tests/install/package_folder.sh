#!/usr/bin/env bash
# What scripts/package.sh does to the packager's PACKAGE_DIR, in seconds: the script runs from a copy of the
# sources whose build tools are stand-ins (cmake, cpack and dpkg-* on PATH, install-deps.sh a no-op), so only
# its own file handling is under test. It may replace the package it makes and nothing else there, and a
# failed run leaves nothing of its own behind.
# Usage: package_folder.sh SOURCE_DIR
set -uo pipefail

source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"

root=$work/src
mkdir -p "$root/scripts" "$work/bin"
cp "$source_dir/scripts/package.sh" "$root/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$root/scripts/install-deps.sh"
# The stand-ins: cmake configures and builds nothing; cpack writes into -B as CPack does, its package and its
# working folder, or fails half-way when CPACK_FAILS is set.
cat >"$work/bin/cmake" <<'STUB'
#!/bin/sh
while [ $# -gt 0 ]; do [ "$1" = -B ] && mkdir -p "$2"; shift; done
STUB
cat >"$work/bin/cpack" <<'STUB'
#!/bin/sh
while [ $# -gt 0 ]; do [ "$1" = -B ] && dir=$2; shift; done
mkdir -p "$dir/_CPack_Packages/Linux/DEB"
echo staged >"$dir/_CPack_Packages/Linux/DEB/file"
[ -n "${CPACK_FAILS:-}" ] && exit 1
echo new >"$dir/divavadi_1.2_amd64.deb"
STUB
printf '#!/bin/sh\necho\n' >"$work/bin/dpkg-buildflags"
printf '#!/bin/sh\necho 0\n' >"$work/bin/dpkg-parsechangelog"
chmod +x "$root/scripts/"*.sh "$work/bin/"*
export PATH="$work/bin:$PATH"

# The packager's folder: an older release, another architecture, a local build, a folder of CPack's name holding
# a file of theirs, and the very package this run makes, from an earlier run.
packager_folder() {
    rm -rf "$1"
    mkdir -p "$1/_CPack_Packages"
    for deb in divavadi_1.1_amd64.deb divavadi_1.0_i386.deb divavadi_2.0-local_amd64.deb divavadi_1.2_amd64.deb; do
        echo old >"$1/$deb"
    done
    echo mine >"$1/_CPack_Packages/notes"
}
# What the folder holds, each file with its contents.
contents() { (cd "$1" && find . -mindepth 1 | LC_ALL=C sort | while read -r path; do
    if [[ -f "$path" ]]; then echo "$path: $(cat "$path")"; else echo "$path/"; fi
done); }

out=$work/DEBS
packager_folder "$out"
if ! printed=$("$root/scripts/package.sh" "$work/build" "$out" 2>&1); then
    fail "a run into the packager's folder failed:"$'\n'"$printed"
fi
[[ "$(tail -n 1 <<<"$printed")" == "$out/divavadi_1.2_amd64.deb" ]] ||
    fail "the last line is not the package made:"$'\n'"$printed"
expected="./_CPack_Packages/
./_CPack_Packages/notes: mine
./divavadi_1.0_i386.deb: old
./divavadi_1.1_amd64.deb: old
./divavadi_1.2_amd64.deb: new
./divavadi_2.0-local_amd64.deb: old"
[[ "$(contents "$out")" == "$expected" ]] ||
    fail "after a run the folder holds (expected only divavadi_1.2_amd64.deb new):"$'\n'"$(contents "$out")"

# A failed run: the folder as it was, and a folder the run made itself gone again.
packager_folder "$out"
before=$(contents "$out")
CPACK_FAILS=1 "$root/scripts/package.sh" "$work/build" "$out" >/dev/null 2>&1 && fail "a failing cpack did not fail"
[[ "$(contents "$out")" == "$before" ]] ||
    fail "a failed run changed the packager's folder:"$'\n'"$(contents "$out")"
CPACK_FAILS=1 "$root/scripts/package.sh" "$work/build" "$work/new/DEBS" >/dev/null 2>&1
[[ ! -e "$work/new/DEBS" ]] || fail "a failed run left the folder it made: $(contents "$work/new/DEBS")"

# A folder where the package is to go is the packager's: refused, left as it is, and no path printed.
packager_folder "$out"
rm "$out/divavadi_1.2_amd64.deb"
mkdir "$out/divavadi_1.2_amd64.deb"
before=$(contents "$out")
if printed=$("$root/scripts/package.sh" "$work/build" "$out" 2>&1); then
    fail "a folder at the package's path was not refused:"$'\n'"$printed"
fi
[[ "$printed" != *"$out/divavadi_1.2_amd64.deb"$'\n'* && "$(tail -n 1 <<<"$printed")" == package:* ]] ||
    fail "the refusal is not package's one line:"$'\n'"$printed"
[[ "$(contents "$out")" == "$before" ]] || fail "the refused run changed the folder:"$'\n'"$(contents "$out")"

checks_done "package.sh" "replaced only its own package, and a failed or refused run left the folder as it was"
