#!/bin/sh
# Builds the JPEG decoder's libFuzzer target with clang in build/fuzz and runs it for SECONDS (default 60).
# Usage: scripts/fuzz-jpeg.sh [SECONDS]
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz
"$root/scripts/install-deps.sh" fuzz

# The target lives with the decoder's tests, so the tests are configured (not built: only the target is), without
# the lint test, which would want clang-tidy.
mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS='-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer' \
    -DCMAKE_EXE_LINKER_FLAGS='-fsanitize=address,undefined' -DBUILD_TESTING=ON -DDIVAVADI_LINT=OFF \
    -DDIVAVADI_BUILD_BENCHMARKS=OFF >"$build/configure.log" \
    || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" --target fuzz_jpeg
fuzzer=$build/tests/jpeg/fuzz_jpeg
[ -x "$fuzzer" ] || { echo "fuzz-jpeg: clang++ has no libFuzzer here, fuzz_jpeg was not built" >&2; exit 1; }

# The corpus grows across runs; each run keeps its findings and log apart.
corpus=$build/corpus
run=$build/run-$(date +%Y%m%d-%H%M%S)
mkdir -p "$corpus" "$run"
cp "$root/resources/about.jpg" "$root"/tests/jpeg/data/*.jpg "$corpus/"

status=0
"$fuzzer" -max_total_time="$seconds" -artifact_prefix="$run/" -print_final_stats=1 "$corpus" >"$run/fuzz.log" 2>&1 \
    || status=$?
tail -n 20 "$run/fuzz.log"

# "Done N runs" closes a run that found nothing; after a finding the last "#N" status line counts instead.
runs=$(sed -n 's/^Done \([0-9][0-9]*\) runs.*/\1/p' "$run/fuzz.log" | tail -n 1)
[ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9][0-9]*\).*/\1/p' "$run/fuzz.log" | tail -n 1)
crashes=$(find "$run" -name 'crash-*' | wc -l)
others=$(find "$run" \( -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' \) | wc -l)
echo "fuzz-jpeg: ${runs:-0} runs in ${seconds} s, $crashes crashes, $others timeouts/ooms/leaks; findings in $run"
[ "$status" -eq 0 ] && [ "$crashes" -eq 0 ] && [ "$others" -eq 0 ]
