#!/usr/bin/env bash
# Makes the source tarball of SOURCE_DIR's tracked files, builds the Debian package twice from it unpacked, each
# time with the tree's own ./scripts/package.sh as the README runs it, and compares the two .debs byte for byte.
# The second build differs in everything a rebuilder varies: the folder's name (beyond ASCII) and depth, the
# time, the source files' dates, the umask, the time zone, the locale (C) and the number of jobs. On a
# difference, diffoscope says where.
# Usage: deb_reproducible.sh SOURCE_DIR
set -uo pipefail

source_dir=$1
for tool in tar xz cmp; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! made=$("$source_dir/scripts/source-tarball.sh" --tree "$work/dist" 2>&1); then
    echo "$made"
    echo "FAIL: scripts/source-tarball.sh failed"
    exit 1
fi
tarball=$(echo "$made" | tail -n 1)
name=$(basename "$tarball" .tar.xz)
# The second folder's name has a space and letters beyond ASCII, and its build runs in the C locale.
mkdir -p "$work/first" "$work/second/a-longer/папка name"
first=$work/first/$name
second="$work/second/a-longer/папка name/$name"
tar -C "$work/first" -xf "$tarball"
tar -C "$(dirname "$second")" -xf "$tarball"
# Another clone's checkout time: a build that reads a source file's date gives itself away here.
find "$second" -exec touch -h -d '2001-02-03 04:05:06' {} +

# build LABEL TREE UMASK JOBS ENV...: ./scripts/package.sh in TREE, logged in LABEL.log.
build() {
    local label=$1 tree=$2 mask=$3 jobs=$4
    shift 4
    echo "$label: umask $mask, $jobs jobs, $*, in $tree"
    (cd "$tree" && umask "$mask" &&
        env -u LANG -u LANGUAGE -u LC_ALL -u LC_CTYPE -u TZ -u SOURCE_DATE_EPOCH \
            CMAKE_BUILD_PARALLEL_LEVEL="$jobs" "$@" ./scripts/package.sh) >"$work/$label.log" 2>&1 || {
        tail -n 30 "$work/$label.log"
        echo "FAIL: scripts/package.sh failed in the $label build"
        exit 1
    }
}
started=$SECONDS
build first "$first" 022 6 TZ=UTC LC_ALL=C.UTF-8
# At least a second later, so that any clock read during the build reads another time.
sleep 1
build second "$second" 077 2 TZ=Pacific/Kiritimati LANG=C
echo "two builds in $((SECONDS - started)) s"

debs=("$first"/build/package/divavadi_*.deb "$second"/build/package/divavadi_*.deb)
for deb in "${debs[@]}"; do
    [ -f "$deb" ] || { echo "FAIL: no package in $(dirname "$deb")"; exit 1; }
done
sha256sum "${debs[@]}"
if cmp -s "${debs[0]}" "${debs[1]}"; then
    echo "reproducible: both builds gave the same $(stat -c %s "${debs[0]}") bytes"
    exit 0
fi

echo "FAIL: the two builds gave different packages"
if command -v diffoscope >/dev/null; then
    # diffoscope exits 1 when the files differ, which is the case here.
    diffoscope --no-progress --text - "${debs[0]}" "${debs[1]}" | head -n 400
else
    echo "diffoscope is not installed (scripts/install-deps.sh test brings it); the members that differ:"
    for deb in "${debs[@]}"; do
        mkdir -p "$deb.x" && dpkg-deb -R "$deb" "$deb.x"
    done
    diff -r "${debs[0]}.x" "${debs[1]}.x"
    diff <(dpkg-deb -c "${debs[0]}") <(dpkg-deb -c "${debs[1]}")
fi
exit 1
