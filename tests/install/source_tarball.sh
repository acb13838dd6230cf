#!/usr/bin/env bash
# Checks scripts/source-tarball.sh: the name carries the configured version, the .sha256 verifies, every member is
# under divavadi-VERSION/ with owner 0/0, one date and mode 644 or 755 (755 exactly where the tree's file is
# executable), the members are the tracked files and nothing else, and a second run under another umask, time zone
# and locale gives the same bytes. With git, a release made from HEAD is checked the same way, dated by HEAD's commit.
# Usage: source_tarball.sh SOURCE_DIR VERSION
set -uo pipefail

source_dir=$1
version=$2
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# make OUT_DIR ARGS...: the script's run, as a packager makes it; prints the tarball's path.
make_tarball() {
    local out=$1
    shift
    local made
    if ! made=$("$source_dir/scripts/source-tarball.sh" "$@" "$out" 2>&1); then
        echo "$made" >&2
        return 1
    fi
    echo "$made" | tail -n 1
}

# check LABEL TARBALL NAME EXPECTED_LIST [EPOCH]: the tarball's name, checksum, members, owners, modes and dates.
check() {
    local label=$1 tarball=$2 name=$3 expected=$4 epoch=${5:-}
    [ "$(basename "$tarball")" = "$name.tar.xz" ] || fail "$label: the tarball is $(basename "$tarball"), not $name.tar.xz"
    [ -f "$tarball" ] || { fail "$label: no tarball at $tarball"; return; }
    (cd "$(dirname "$tarball")" && sha256sum --quiet -c "$(basename "$tarball").sha256") ||
        fail "$label: the .sha256 does not verify"
    xz -t "$tarball" || fail "$label: xz -t failed"

    # tar -tv: MODE OWNER/GROUP SIZE DATE TIME NAME
    local listing
    listing=$(TZ=UTC tar --numeric-owner --full-time -tvf "$tarball")
    local outside
    outside=$(echo "$listing" | awk -v top="$name/" 'index($6, top) != 1')
    [ -z "$outside" ] || fail "$label: members outside $name/:"$'\n'"$outside"
    local owners
    owners=$(echo "$listing" | awk '$2 != "0/0"')
    [ -z "$owners" ] || fail "$label: members not owned by 0/0:"$'\n'"$owners"
    local dates
    dates=$(echo "$listing" | awk '{ print $4, $5 }' | sort -u)
    [ "$(echo "$dates" | wc -l)" -eq 1 ] || fail "$label: members carry several dates:"$'\n'"$dates"
    if [ -n "$epoch" ]; then
        [ "$dates" = "$(TZ=UTC date -d "@$epoch" '+%F %T')" ] || fail "$label: members dated $dates, not @$epoch"
    fi
    local modes
    modes=$(echo "$listing" | awk '$1 !~ /^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x)$/')
    [ -z "$modes" ] || fail "$label: members with another mode:"$'\n'"$modes"

    local actual
    actual=$(echo "$listing" | awk '$1 !~ /^d/ { print $6 }' | sed "s|^$name/||" | LC_ALL=C sort)
    local difference
    difference=$(diff <(echo "$expected") <(echo "$actual")) ||
        fail "$label: members differ from the tracked files (< missing, > unexpected):"$'\n'"$difference"
    local wrong_exec
    wrong_exec=$(echo "$listing" | awk '$1 ~ /^-/ { print $1, $6 }' | while read -r mode path; do
        local file=$source_dir/${path#"$name/"}
        if [ -x "$file" ] && [ "$mode" != -rwxr-xr-x ]; then echo "$mode $path (executable in the tree)"; fi
        if [ ! -x "$file" ] && [ "$mode" != -rw-r--r-- ]; then echo "$mode $path (not executable in the tree)"; fi
    done)
    [ -z "$wrong_exec" ] || fail "$label: modes unlike the tree's:"$'\n'"$wrong_exec"
    echo "$label: $(echo "$actual" | wc -l) files, dated $dates, $(cut -c1-16 "$tarball.sha256")..."
}

if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    has_git=1
    tracked=$(cd "$source_dir" && git ls-files --cached | while read -r path; do
        [ -e "$path" ] && echo "$path"
    done | LC_ALL=C sort)
else
    has_git=0
    tracked=$(cd "$source_dir" && find . -mindepth 1 \( -path ./.git -o -path ./.cache -o -path ./build \) -prune \
        -o -type f -printf '%P\n' | LC_ALL=C sort)
    echo "no git work tree: the tree's files stand for the tracked ones"
fi

first=$( (umask 022 && TZ=UTC LC_ALL=C.UTF-8 make_tarball "$work/first" --tree)) || fail "source-tarball.sh --tree failed"
second=$( (umask 077 && TZ=Asia/Kolkata LC_ALL= LANG= make_tarball "$work/second" --tree)) ||
    fail "source-tarball.sh --tree failed under umask 077"
if [ -n "$first" ] && [ -n "$second" ]; then
    check "--tree" "$first" "divavadi-$version" "$tracked"
    cmp "$first" "$second" || fail "two --tree runs (umask 022 and 077, two time zones) gave different bytes"
    # The script's own output names it: a packager copies this line.
    cmp -s "$first.sha256" "$second.sha256" || fail "the two .sha256 files differ"
fi

if ((has_git)) && command -v git >/dev/null; then
    commit=$(git -C "$source_dir" rev-parse HEAD)
    at_head=$(git -C "$source_dir" ls-tree -r --name-only HEAD | LC_ALL=C sort)
    epoch=$(git -C "$source_dir" log -1 --format=%ct HEAD)
    # HEAD's version may not be the one configured when NEWS changed since; the check needs HEAD's own.
    head_version=$(git -C "$source_dir" show HEAD:NEWS 2>/dev/null | sed -n 's/^\([0-9][^ ]*\) ([0-9-]*)$/\1/p' | head -n 1)
    if [ -z "$head_version" ]; then
        echo "HEAD has no NEWS entry yet: the release from a commit is not checked"
    else
        release=$( (umask 002 && make_tarball "$work/release" "$commit")) || fail "source-tarball.sh $commit failed"
        again=$( (umask 077 && TZ=America/St_Johns make_tarball "$work/again" HEAD)) || fail "source-tarball.sh HEAD failed"
        if [ -n "$release" ] && [ -n "$again" ]; then
            check "HEAD" "$release" "divavadi-$head_version" "$at_head" "$epoch"
            cmp "$release" "$again" || fail "two runs on HEAD gave different bytes"
        fi
    fi
fi

if [ $failures -ne 0 ]; then
    echo "source tarball: $failures check(s) failed"
    exit 1
fi
echo "source tarball: all checks passed"
