#!/usr/bin/env bash
# The sources are clean under the project's .clang-format and .clang-tidy, the shell scripts under shellcheck
# (.shellcheckrc) and the Python under pyflakes.
set -euo pipefail
source_dir=${1:?usage: lint.sh SOURCE_DIR BUILD_DIR}
build_dir=${2:?usage: lint.sh SOURCE_DIR BUILD_DIR}
cd "$source_dir"

# Every shell script and Python file of the tree, named so or known by its first line (.ci/run).
mapfile -t shell_scripts < <({ git ls-files '*.sh'; git grep -I -n -E '^#!.*(bash|/sh)' | sed -n 's/:1:.*//p'; } | sort -u)
mapfile -t python < <({ git ls-files '*.py'; git grep -I -n -E '^#!.*python' | sed -n 's/:1:.*//p'; } | sort -u)
printf '%s\n' "${shell_scripts[@]}" | xargs -P "$(nproc)" -n 4 shellcheck
echo "shellcheck: ${#shell_scripts[@]} files clean"
pyflakes3 "${python[@]}"
echo "pyflakes: ${#python[@]} files clean"

mapfile -t sources < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find game jpeg ui access startup resources tests bench -name '*.cpp' -o -name '*.h')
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
