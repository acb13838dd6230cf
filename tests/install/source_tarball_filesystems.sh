#!/usr/bin/env bash
# The source tarball whatever the file system: one unpacked release, copied onto the disk and onto a tmpfs (whose
# folders list their files in another order), gives the same bytes from both; a run into a full file system fails
# and leaves nothing there nor in its TMPDIR. The tmpfs is mounted in a mount namespace of the test's own (as
# root, or as a user through a user namespace); where neither may be made the test is skipped with the reason.
# Usage: source_tarball_filesystems.sh SOURCE_DIR
set -uo pipefail

source_dir=$1
skip=77

if [ "${DIVAVADI_TARBALL_NAMESPACE:-}" != 1 ]; then
    probe=$(mktemp -d)
    refusals=
    for unshare in "unshare --mount" "unshare --user --map-root-user --mount"; do
        if refusal=$($unshare sh -c "mount -t tmpfs -o size=1m tmpfs '$probe'" 2>&1); then
            rmdir "$probe"
            DIVAVADI_TARBALL_NAMESPACE=1 exec $unshare bash "$0" "$@"
        fi
        refusals+=" $unshare: ${refusal:-refused};"
    done
    rmdir "$probe"
    echo "SKIP: no mount namespace with a tmpfs may be made here:${refusals%;}"
    exit $skip
fi

source "$(dirname "$0")/checks.sh"

work=$(mktemp -d)
trap 'umount -q "$work/tmpfs" "$work/full"; rm -rf "$work"' EXIT
disk_type=$(stat -f -c %T "$work")
if [ "$disk_type" = tmpfs ]; then
    echo "SKIP: the temporary folder $work is on a tmpfs already, so there is no second file system to compare"
    exit $skip
fi
mkdir "$work/tmpfs" "$work/full"
mount -t tmpfs -o size=256m tmpfs "$work/tmpfs" || { echo "FAIL: cannot mount a tmpfs"; exit 1; }
# Smaller than any tarball of the sources.
mount -t tmpfs -o size=64k tmpfs "$work/full" || { echo "FAIL: cannot mount the small tmpfs"; exit 1; }

made=$("$source_dir/scripts/source-tarball.sh" --tree "$work/dist" 2>&1) || {
    echo "$made"
    echo "FAIL: scripts/source-tarball.sh --tree failed"
    exit 1
}
tarball=$(echo "$made" | tail -n 1)
name=$(basename "$tarball" .tar.xz)

# The release's files in sorted order, to copy in an order of the test's own: a tarball made unsorted, unpacked,
# would lay out both copies in its own order and hide the fault.
mkdir "$work/unpacked"
tar -C "$work/unpacked" --no-same-owner -xf "$tarball"
(cd "$work/unpacked" && find "$name" | LC_ALL=C sort) >"$work/members"

# release PLACE: the release copied onto PLACE's file system and tarred again from there, its temporary files there
# too.
release() {
    local place=$1
    mkdir -p "$place/out" "$place/tmp"
    tar -C "$work/unpacked" --no-recursion -T "$work/members" -cf - | tar -C "$place" --no-same-owner -xf -
    TMPDIR=$place/tmp "$place/$name/scripts/source-tarball.sh" --tree "$place/out" >"$place.log" 2>&1 ||
        fail "on $(stat -f -c %T "$place"): the tarball failed:"$'\n'"$(cat "$place.log")"
}
release "$work/disk"
release "$work/tmpfs/release"
echo "file systems: $disk_type and $(stat -f -c %T "$work/tmpfs")"
# Only folders listed in other orders show that the script sorts; the same order on both would prove nothing.
order() { (cd "$1/$name" && find . | head -n 40); }
[ "$(order "$work/disk")" != "$(order "$work/tmpfs/release")" ] ||
    fail "both file systems list the release in one order: the comparison would show nothing"
if cmp "$work/disk/out/$name.tar.xz" "$work/tmpfs/release/out/$name.tar.xz"; then
    echo "same bytes on both: $(cut -c1-16 "$work/disk/out/$name.tar.xz.sha256")..."
else
    fail "the same release gave other bytes on $disk_type and on tmpfs"
    diff <(tar -tf "$work/disk/out/$name.tar.xz") <(tar -tf "$work/tmpfs/release/out/$name.tar.xz") | head -n 20
fi

# A full file system: the run fails, and neither its folder nor its TMPDIR keeps anything.
mkdir -p "$work/full/out" "$work/full-tmp"
if TMPDIR=$work/full-tmp "$work/disk/$name/scripts/source-tarball.sh" --tree "$work/full/out" >"$work/full.log" 2>&1; then
    fail "a run into a full file system ended with 0: $(df -h "$work/full" | tail -n 1)"
fi
echo "into a full file system: $(grep -m 1 -i 'space' "$work/full.log")"
[ -z "$(ls -A "$work/full/out")" ] || fail "a run into a full file system left: $(ls -A "$work/full/out")"
[ -z "$(ls -A "$work/full-tmp")" ] || fail "a run into a full file system left in TMPDIR: $(ls -A "$work/full-tmp")"

checks_done "tarball file systems" "the same bytes on both, and a full one left as it was"
