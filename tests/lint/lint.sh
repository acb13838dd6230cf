#!/usr/bin/env bash
# The sources are clean under the project's .clang-format and .clang-tidy, the shell scripts under shellcheck
# (.shellcheckrc) and the Python under pyflakes.
set -euo pipefail
source_dir=${1:?usage: lint.sh SOURCE_DIR BUILD_DIR}
build_dir=${2:?usage: lint.sh SOURCE_DIR BUILD_DIR}
cd "$source_dir"

# The tree's files: git's list in a clone; else, in a source tarball or a root with no git, every file but the
# builds'.
if command -v git >/dev/null && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files)
else
    mapfile -t files < <(find . \( -path ./build -o -path ./.git \) -prune -o -type f -print | sed 's|^\./||' | sort)
fi
# named NAME-REGEX FIRST-LINE-REGEX: the files named so, or whose first line is so (.ci/run), once each.
named() {
    local file
    {
        printf '%s\n' "${files[@]}" | grep -E "$1"
        for file in "${files[@]}"; do
            grep -aqE "$2" <<<"$(head -n1 "$file" 2>/dev/null)" && echo "$file"
        done
    } | sort -u
}
# Every shell script and Python file of the tree.
mapfile -t shell_scripts < <(named '\.sh$' '^#!.*(bash|/sh)')
mapfile -t python < <(named '\.py$' '^#!.*python')
printf '%s\n' "${shell_scripts[@]}" | xargs -P "$(nproc)" -n 4 shellcheck
echo "shellcheck: ${#shell_scripts[@]} files clean"
pyflakes3 "${python[@]}"
echo "pyflakes: ${#python[@]} files clean"

mapfile -t sources < <(printf '%s\n' "${files[@]}" | grep -E '\.(cpp|h)$')
clang-format --dry-run -Werror "${sources[@]}"
echo "clang-format: ${#sources[@]} files clean"

# The fuzz target needs clang's libFuzzer flags, which this build does not have. A unit already found clean with
# the same input is not checked again (tests/lint/clang_tidy_cached.py): a first run checks them all.
mapfile -t units < <(printf '%s\n' "${sources[@]}" | grep '\.cpp$' | grep -v fuzz_)
python3 "$source_dir/tests/lint/clang_tidy_cached.py" --build-dir "$build_dir" --cache-dir "$build_dir/clang-tidy-cache" \
    --config "$source_dir/.clang-tidy" --jobs "$(nproc)" "${units[@]/#/$source_dir/}" >"$build_dir/clang-tidy.log" 2>&1 || {
    grep -E 'warning:|error:' "$build_dir/clang-tidy.log" | sort -u | head -n 40
    echo "clang-tidy found problems (full log: $build_dir/clang-tidy.log)"
    exit 1
}
tail -n 1 "$build_dir/clang-tidy.log"
