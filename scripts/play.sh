#!/usr/bin/env bash
# Builds the game in release mode and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
# One line for the packages; apt's whole output is kept in the build folder.
mkdir -p build
scripts/install-deps.sh --log build/install-deps.log build
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/divavadi
