#!/usr/bin/env bash
# The window benchmarks on the offscreen platform, wall time and CPU ticks, and the core's.
# usage: bench/windows.sh [MEDIAN]    (MEDIAN: runs of each benchmark whose median Qt Test prints, default 9)
set -euo pipefail
cd "$(dirname "$0")/.."
median=${1:-9}

scripts/install-deps.sh bench
build=build/bench
cmake --preset bench >/dev/null
cmake --build --preset bench --target window_bench game_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export DBUS_SESSION_BUS_ADDRESS=disabled:
export XDG_RUNTIME_DIR="$work/runtime"
unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE
mkdir -m 700 "$XDG_RUNTIME_DIR"

bench=$build/bench/window_bench
"$bench" -median "$median" >"$work/walltime"
# Tick counts under Qt Test's default minimum of 10,000 would come from a single cold iteration.
"$bench" -tickcounter -minimumvalue 50000000 -median "$median" >"$work/ticks"

# figure FILE NAME: the per-iteration figure Qt Test printed under "RESULT : WindowBench::NAME():".
figure() { awk -v name="WindowBench::$2():" '$1 == "RESULT" && $3 == name { getline; print $1; exit }' "$1"; }

echo "Qt Test on the offscreen platform, median of $median runs each; $(nproc) CPUs."
echo
echo "| benchmark | ms per iteration (walltime) | CPU ticks per iteration | target (informational) | |"
echo "| --- | ---: | ---: | ---: | --- |"
for name in clickTile newGame startWindows; do
    ms=$(figure "$work/walltime" "$name")
    target= verdict=
    if [[ "$name" == clickTile ]]; then
        target="< 0.5 ms"
        verdict=$(awk -v v="$ms" 'BEGIN { print (v < 0.5) ? "met" : "missed" }')
    fi
    echo "| $name | $ms | $(figure "$work/ticks" "$name") | $target | $verdict |"
done
echo
echo "clickTile: one legal click (tile 4 back and forth from the start), from the mouse events to both panels"
echo "placed and the window repainted. newGame: the F2 command with its repaint. startWindows: the three"
echo "windows made as at start-up and the main one shown up to its first paint."

echo
echo "The core (targets, informational: a click < 100 ns, a shuffle < 10 µs):"
"$build/bench/game_bench"
