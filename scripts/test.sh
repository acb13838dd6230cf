#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test, then all of them again under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
# No session bus for anything started from here: Qt could otherwise start one that outlives the run.
export DBUS_SESSION_BUS_ADDRESS=disabled:
jobs=$(nproc)

for preset in debug sanitizers; do
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
done
