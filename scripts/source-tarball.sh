#!/usr/bin/env bash
# Makes the source release divavadi-VERSION.tar.xz and its .sha256, the same bytes from the same files wherever
# and whenever it runs: names sorted, one date, owner and group 0, modes 644 and 755, xz on one thread.
# Usage: scripts/source-tarball.sh [COMMIT [OUT_DIR]]   the files COMMIT (default HEAD) tracks, dated by its commit
#        scripts/source-tarball.sh --tree [OUT_DIR]     the tracked files as the work tree has them now, or, with no
#                                                       git, every file but .git, .cache and build/ (an unpacked
#                                                       release), dated by the newest of them
# OUT_DIR defaults to build/dist. VERSION is the one CMakeLists.txt sets, and NEWS's first entry must be its, with
# a date that is a day: nothing is named or written before both agree. The last line printed is the tarball's path.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
tree_mode=0
if [[ "${1:-}" == --tree ]]; then
    tree_mode=1
    shift
    out=${1:-$root/build/dist}
else
    commit=${1:-HEAD}
    out=${2:-$root/build/dist}
fi
out=$(realpath -m "$out")

die() {
    echo "source-tarball: $*" >&2
    exit 1
}

# Every temporary file, the ones beside the tarball included, goes on every exit; a signal is an exit too. A name
# is known to the cleanup before its file exists, so no signal falls between a file's making and its registration.
staging=
partials=()
cleanup() { rm -rf "${staging:+$staging}" "${partials[@]}"; }
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
staging=$(mktemp -d)
files=$staging/files
mkdir "$files"

in_git_clone() { [[ -e "$root/.git" ]]; }
have_git() { command -v git >/dev/null; }
git_missing="git is not installed (Debian's package git)"

if ((tree_mode)); then
    if in_git_clone && have_git; then
        # A tracked file deleted in the work tree is left out, as the next commit will leave it out.
        (cd "$root" && git ls-files -z --cached | while IFS= read -r -d '' path; do
            [[ -e "$path" || -L "$path" ]] && printf '%s\0' "$path"
        done) >"$staging/list"
    else
        in_git_clone && echo "source-tarball: $git_missing: every file but .git, .cache and build/ goes in" >&2
        (cd "$root" && find . -mindepth 1 \( -path ./.git -o -path ./.cache -o -path ./build \) -prune \
            -o \( -type f -o -type l \) -printf '%P\0') >"$staging/list"
    fi
    # The copy is the caller's own, also as root in a user namespace, where the files' owners are no one.
    tar -C "$root" --null -T "$staging/list" -cf - | tar -C "$files" --no-same-owner -xf -
    epoch=$(cd "$root" && xargs -0 stat -c %Y <"$staging/list" | sort -n | tail -n 1)
else
    in_git_clone || die "$root is no git clone, so it has no commits; --tree makes the tarball from its files"
    have_git || die "$git_missing: it reads the commit; --tree makes the tarball from the files as they stand"
    # Resolved before use, so that no argument reaches git as an option and a tag names the commit it points to.
    resolved=$(git -C "$root" rev-parse --verify --quiet --end-of-options "$commit^{commit}") ||
        die "'$commit' is no commit here (a release's tag is made first, as docs/releasing.md says; with no COMMIT" \
            "the tarball is made from HEAD)"
    git -C "$root" archive --format=tar "$resolved" | tar -C "$files" --no-same-owner -xf -
    epoch=$(git -C "$root" log -1 --format=%ct "$resolved")
fi

# The version as cmake/Version.cmake makes it: project(VERSION), then "~" and DIVAVADI_VERSION_STAGE if one is set.
[[ -f "$files/CMakeLists.txt" ]] || die "the files hold no CMakeLists.txt"
project_version=$(tr '\n' ' ' <"$files/CMakeLists.txt" | grep -o 'project([^)]*)' | head -n 1 |
    sed -n 's/.*[[:space:]]VERSION[[:space:]]\+\([0-9][0-9.]*\).*/\1/p')
[[ -n "$project_version" ]] || die "CMakeLists.txt sets no project(VERSION)"
stage=$(sed -n 's/^set(DIVAVADI_VERSION_STAGE[[:space:]]*"\{0,1\}\([^")]*\)"\{0,1\}[[:space:]]*).*/\1/p' \
    "$files/CMakeLists.txt" | head -n 1)
version=$project_version${stage:+"~$stage"}

# NEWS opens with the release being made: "VERSION (YYYY-MM-DD)", its date a day of the calendar.
heading=
[[ -f "$files/NEWS" ]] && heading=$(grep -m 1 -E '^[0-9][^ ]* \([^)]*\)$' "$files/NEWS" || true)
[[ -n "$heading" ]] || die "NEWS names no release ('VERSION (YYYY-MM-DD)'); its first entry is to be $version's"
news_version=${heading%% *}
news_date=${heading#* (}
news_date=${news_date%)}
[[ "$news_version" == "$version" ]] ||
    die "the version is $version but the first entry of NEWS is for '$news_version': give the release its entry"
[[ "$news_date" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ && "$(date -u -d "$news_date" +%F 2>/dev/null)" == "$news_date" ]] ||
    die "NEWS dates $version '$news_date', which is no day (YYYY-MM-DD)"

name=divavadi-$version
mv "$files" "$staging/$name"

mkdir -p "$out"
tarball=$out/$name.tar.xz
# Only files are replaced: a folder (or anything else) of that name is the packager's, and the tarball would go
# into it while its path was printed.
for target in "$tarball" "$tarball.sha256"; do
    [[ ! -e "$target" || -f "$target" ]] || die "$target is there and is no file: it is left as it is"
done
# Written under names of their own, then renamed: two runs into one folder never share a file, and a failed or
# stopped run (a full disk, a signal) leaves nothing behind. The names are this run's own, its process and a random
# token the script draws itself (the environment's HOSTNAME can hold anything, a slash too), and are registered
# before either file is made; mktemp would make the file before the script could name it.
token=$$.$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')
partial=$out/.$name.tar.xz.$token
sum_partial=$out/.$name.tar.xz.sha256.$token
partials=("$partial" "$sum_partial")
# GNU format keeps no access or change times; --mode makes the modes the checkout's umask left irrelevant.
LC_ALL=C tar -C "$staging" --sort=name --format=gnu --mtime="@$epoch" --owner=0 --group=0 --numeric-owner \
    --mode='u=rwX,go=rX' -cf - "$name" | xz --threads=1 -6 --check=crc64 -c >"$partial"
echo "$(sha256sum <"$partial" | cut -d ' ' -f 1)  $name.tar.xz" >"$sum_partial"
# -T: should a folder have taken a name meanwhile, the move fails rather than going into it.
mv -fT "$partial" "$tarball"
mv -fT "$sum_partial" "$tarball.sha256"
cat "$tarball.sha256"
echo "$tarball"
