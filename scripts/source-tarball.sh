#!/usr/bin/env bash
# Makes the source release divavadi-VERSION.tar.xz and its .sha256, the same bytes from the same files wherever
# and whenever it runs: names sorted, one date, owner and group 0, modes 644 and 755, xz on one thread.
# Usage: scripts/source-tarball.sh [COMMIT [OUT_DIR]]   the files COMMIT (default HEAD) tracks, dated by its commit
#        scripts/source-tarball.sh --tree [OUT_DIR]     the tracked files as the work tree has them now, or, with no
#                                                       git, every file but .git, .cache and build/ (an unpacked
#                                                       release), dated by the newest of them
# OUT_DIR defaults to build/dist; VERSION is the first entry of NEWS. The last line printed is the tarball's path.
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

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
files=$staging/files
mkdir "$files"

is_git_tree() { command -v git >/dev/null && git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; }

if ((tree_mode)); then
    if is_git_tree; then
        # A tracked file deleted in the work tree is left out, as the next commit will leave it out.
        (cd "$root" && git ls-files -z --cached | while IFS= read -r -d '' path; do
            [[ -e "$path" || -L "$path" ]] && printf '%s\0' "$path"
        done) >"$staging/list"
    else
        (cd "$root" && find . -mindepth 1 \( -path ./.git -o -path ./.cache -o -path ./build \) -prune \
            -o \( -type f -o -type l \) -printf '%P\0') >"$staging/list"
    fi
    tar -C "$root" --null -T "$staging/list" -cf - | tar -C "$files" -xf -
    epoch=$(cd "$root" && xargs -0 stat -c %Y <"$staging/list" | sort -n | tail -n 1)
else
    is_git_tree || { echo "source-tarball: $root is not a git work tree; use --tree" >&2; exit 1; }
    git -C "$root" archive --format=tar "$commit" | tar -C "$files" -xf -
    epoch=$(git -C "$root" log -1 --format=%ct "$commit")
fi

# NEWS opens with the release being made: "VERSION (YYYY-MM-DD)".
version=
[[ -f "$files/NEWS" ]] && version=$(sed -n 's/^\([0-9][^ ]*\) ([0-9-]*)$/\1/p' "$files/NEWS" | head -n 1)
[[ -n "$version" ]] || { echo "source-tarball: NEWS names no release ('VERSION (YYYY-MM-DD)')" >&2; exit 1; }
name=divavadi-$version
mv "$files" "$staging/$name"

mkdir -p "$out"
tarball=$out/$name.tar.xz
# GNU format keeps no access or change times; --mode makes the modes the checkout's umask left irrelevant.
LC_ALL=C tar -C "$staging" --sort=name --format=gnu --mtime="@$epoch" --owner=0 --group=0 --numeric-owner \
    --mode='u=rwX,go=rX' -cf - "$name" | xz --threads=1 -6 --check=crc64 -c >"$tarball.partial"
mv "$tarball.partial" "$tarball"
(cd "$out" && sha256sum "$name.tar.xz" >"$name.tar.xz.sha256")
cat "$out/$name.tar.xz.sha256"
echo "$tarball"
