#!/usr/bin/env bash
# Checks scripts/source-tarball.sh: the name carries the configured version, the .sha256 verifies, every member is
# under divavadi-VERSION/ with owner 0/0, one date and mode 644 or 755 (755 exactly where the tree's file is
# executable), the members are the tracked files and nothing else, and a second run under another umask, time zone
# and locale gives the same bytes. With git, a release made from HEAD is checked the same way, dated by HEAD's commit.
# Then what is refused before any name is given (a NEWS or CMakeLists.txt that disagree, a COMMIT that is none, a
# clone without git, a folder where the tarball goes), a HOSTNAME with a slash, four runs at once into one folder,
# and forty runs stopped by SIGTERM, none leaving a file behind.
# Usage: source_tarball.sh SOURCE_DIR VERSION
set -uo pipefail

source_dir=$1
version=$2
source "$(dirname "$0")/checks.sh"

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

# refused LABEL TREE MESSAGE ARGS...: the tree's script, run with ARGS, exits non-zero saying MESSAGE and leaves
# nothing in its OUT_DIR (the last of ARGS) nor in its own TMPDIR: nothing is named before the checks pass.
refused() {
    local label=$1 tree=$2 message=$3
    shift 3
    local out=${*: -1} tmp=$work/tmp-$label said
    mkdir -p "$tmp"
    if said=$(TMPDIR=$tmp "$tree/scripts/source-tarball.sh" "$@" 2>&1); then
        fail "$label: made a tarball, it should have refused:"$'\n'"$said"
    elif ! echo "$said" | grep -qF -- "$message"; then
        fail "$label: refused without saying '$message':"$'\n'"$said"
    fi
    [ -z "$(ls -A "$out" 2>/dev/null)" ] || fail "$label: left in $out: $(ls -A "$out")"
    [ -z "$(ls -A "$tmp")" ] || fail "$label: left in TMPDIR: $(ls -A "$tmp")"
}

# An unpacked release with NEWS or CMakeLists.txt edited (sed scripts, "-" for none): the tarball is named by
# CMakeLists.txt's version, and only once NEWS's first entry is that version's, dated on a day of the calendar.
packed=$(make_tarball "$work/packed" --tree) && tar -C "$work" -xf "$packed"
unpacked=$work/divavadi-$version
project_version=${version%%~*}
other=$project_version~rc9
stage='s/^set(DIVAVADI_VERSION_STAGE .*)$/set(DIVAVADI_VERSION_STAGE rc9)/'
final='s/^set(DIVAVADI_VERSION_STAGE .*)$/set(DIVAVADI_VERSION_STAGE "")/'
rows="other version|0,/^$version (/s//9.9 (/|-|refused the version is $version but the first entry of NEWS is for '9.9'
rc9 in NEWS only|0,/^$version (/s//$other (/|-|refused the version is $version but the first entry of NEWS is for '$other'
rc9 in CMake only|-|$stage|refused the version is $other but the first entry of NEWS is for '$version'
rc9 in both|0,/^$version (/s//$other (/|$stage|made divavadi-$other.tar.xz
no such day|s/^$version ([0-9-]*)$/$version (2026-02-30)/|-|refused NEWS dates $version '2026-02-30', which is no day
no date|s/^$version ([0-9-]*)$/$version (soon)/|-|refused NEWS dates $version 'soon', which is no day
no entry|/^$version (/d|-|refused NEWS names no release"
# A final release, its stage set empty as "" (only where the version has a stage to drop).
if [ "$project_version" != "$version" ]; then
    rows+="
final in CMake only|-|$final|refused the version is $project_version but the first entry of NEWS is for '$version'
final in both|0,/^$version (/s//$project_version (/|$final|made divavadi-$project_version.tar.xz"
fi
while IFS='|' read -r label news_edit cmake_edit expect; do
    [ -d "$unpacked" ] || { fail "no unpacked release to edit"; break; }
    tree=$work/edit-${label// /-}
    rm -rf "$tree" && cp -a "$unpacked" "$tree"
    [ "$news_edit" = - ] || sed -i "$news_edit" "$tree/NEWS"
    [ "$cmake_edit" = - ] || sed -i "$cmake_edit" "$tree/CMakeLists.txt"
    cmp -s "$tree/NEWS" "$unpacked/NEWS" && cmp -s "$tree/CMakeLists.txt" "$unpacked/CMakeLists.txt" &&
        fail "$label: the edit changed nothing"
    if [ "${expect%% *}" = made ]; then
        made=$("$tree/scripts/source-tarball.sh" --tree "$tree-out" 2>&1 | tail -n 1)
        [ "$(basename "$made")" = "${expect#made }" ] || fail "$label: made '$made', not ${expect#made }"
    else
        refused "$label" "$tree" "${expect#refused }" --tree "$tree-out"
    fi
done <<<"$rows"

if ((has_git)) && command -v git >/dev/null; then
    # Only a commit is taken, never an option for git: --output would have git archive write FILE.
    refused option "$source_dir" "'--output=$work/leak' is no commit here" "--output=$work/leak" "$work/out-option"
    [ ! -e "$work/leak" ] || fail "--output=FILE reached git: it wrote $work/leak"
    refused no-tag "$source_dir" "'v0-no-such-tag' is no commit here" v0-no-such-tag "$work/out-no-tag"
    refused a-file "$source_dir" "'HEAD:NEWS' is no commit here" HEAD:NEWS "$work/out-a-file"
    # Without git, a clone's release says so, whatever else is on PATH.
    mkdir "$work/no-git"
    for tool in /usr/bin/* /usr/sbin/* /bin/* /sbin/*; do
        tool_name=${tool##*/}
        [ "$tool_name" = git ] || [ -e "$work/no-git/$tool_name" ] || ln -s "$tool" "$work/no-git/$tool_name"
    done
    PATH=$work/no-git refused no-git "$source_dir" "git is not installed" HEAD "$work/out-no-git"
fi

# A folder at the tarball's or the checksum's path is the packager's: refused, left empty as it was, no path said.
for taken in "divavadi-$version.tar.xz" "divavadi-$version.tar.xz.sha256"; do
    mkdir -p "$work/taken/$taken"
    if said=$("$source_dir/scripts/source-tarball.sh" --tree "$work/taken" 2>&1); then
        fail "a folder at $taken: the run did not refuse it:"$'\n'"$said"
    fi
    [ "$(tail -n 1 <<<"$said")" = "source-tarball: $work/taken/$taken is there and is no file: it is left as it is" ] ||
        fail "a folder at $taken: not refused in one line (its path said?):"$'\n'"$said"
    [ -z "$(ls -A "$work/taken/$taken")" ] || fail "a folder at $taken: left in it: $(ls -A "$work/taken/$taken")"
    [ "$(ls -A "$work/taken")" = "$taken" ] || fail "a folder at $taken: left beside it: $(ls -A "$work/taken")"
    rm -rf "$work/taken"
done
# The temporary names are the script's own: an environment's HOSTNAME with a slash changes nothing.
HOSTNAME=a/b make_tarball "$work/hostname" --tree >/dev/null || fail "HOSTNAME=a/b: the run failed"
[ -f "$work/hostname/divavadi-$version.tar.xz" ] || fail "HOSTNAME=a/b: no tarball"

# Four runs at once into one folder each make the tarball, with the same bytes, and leave nothing else there.
for run in 1 2 3 4; do
    (make_tarball "$work/together" --tree >"$work/together-$run.out" 2>&1; echo $? >"$work/together-$run.rc") &
done
wait
for run in 1 2 3 4; do
    [ "$(cat "$work/together-$run.rc")" = 0 ] ||
        fail "run $run of four into one folder failed:"$'\n'"$(cat "$work/together-$run.out")"
done
leftover=$(find "$work/together" -mindepth 1 ! -name "divavadi-$version.tar.xz" ! -name "divavadi-$version.tar.xz.sha256" \
    -printf '%f ')
[ -z "$leftover" ] || fail "four runs into one folder left: $leftover"
if [ -n "$first" ] && ! cmp -s "$first" "$work/together/divavadi-$version.tar.xz"; then
    fail "four runs at once gave other bytes"
fi
(cd "$work/together" && sha256sum --quiet -c "divavadi-$version.tar.xz.sha256") ||
    fail "after four runs at once the .sha256 does not verify"

# A run ended by SIGTERM while it writes leaves nothing, in its folder or in its TMPDIR. The stop comes as soon as
# the first file appears, when the run is making its partial files; forty stops, as one stop at a given moment
# seldom falls inside the few instructions where a file could exist that the cleanup does not know of yet.
stops=40
for stop in $(seq $stops); do
    term=$work/term-$stop
    mkdir -p "$term/tmp" "$term/out"
    TMPDIR=$term/tmp "$source_dir/scripts/source-tarball.sh" --tree "$term/out" >/dev/null 2>&1 &
    pid=$!
    # The stop follows the first sight at once: one more look first would let the run past the moment.
    seen=0
    for _ in $(seq 5000); do
        [ -z "$(ls -A "$term/out")" ] || { seen=1 && break; }
        sleep 0.002
    done
    kill -TERM "$pid"
    if ((!seen)); then
        fail "SIGTERM: in 10 s the run wrote nothing into its folder to be stopped in"
        break
    fi
    wait "$pid" && fail "SIGTERM (stop $stop of $stops): the run still ended with 0"
    [ -z "$(ls -A "$term/out")" ] || fail "SIGTERM (stop $stop of $stops): left in its folder: $(ls -A "$term/out")"
    [ -z "$(ls -A "$term/tmp")" ] || fail "SIGTERM (stop $stop of $stops): left in TMPDIR: $(ls -A "$term/tmp")"
    rm -rf "$term"
done

checks_done "source tarball" "all checks passed"
