#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
# No session bus for anything started from here: Qt could otherwise start one that outlives the run.
export DBUS_SESSION_BUS_ADDRESS=disabled:
jobs=$(nproc)

cmake --preset debug
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"
