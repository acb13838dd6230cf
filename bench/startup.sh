#!/usr/bin/env bash
# Start-up, memory and exit of the game against a floor Qt program and Debian's fifteen puzzles, then idle CPU.
# usage: bench/startup.sh [RUNS] [--install-peers] [--no-idle]    (RUNS: rounds of each program, 10 or more)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=10
install_peers=0
idle=1
for arg in "$@"; do
    case "$arg" in
        --install-peers) install_peers=1 ;;
        --no-idle) idle=0 ;;
        ''|*[!0-9]*) echo "usage: $0 [RUNS] [--install-peers] [--no-idle]" >&2; exit 2 ;;
        *) runs=$arg ;;
    esac
done
if (( runs < 10 )); then
    echo "RUNS must be 10 or more: fewer rounds give medians that one noisy run can move" >&2
    exit 2
fi

scripts/install-deps.sh bench
(( install_peers )) && scripts/install-deps.sh peers

build=build/bench
cmake --preset bench >/dev/null
cmake --build --preset bench --target divavadi bench_floor startup_probe >/dev/null
probe=$build/bench/startup_probe
source tests/harness/x-session.sh
title=$MAIN_TITLE
work=$WORK_DIR

# The same quiet session for every program (x-session.sh: no session bus, no inherited platform), and no
# settings daemon either.
export GSETTINGS_BACKEND=memory
unset QT_STYLE_OVERRIDE

# -br gives a black root, so an unpainted window is uniform.
start_xvfb -br

# Each subject: label, binary, window title, the keys that end it.
labels=(floor divavadi)
binaries=("$build/bench/bench_floor" "$build/divavadi")
titles=("$title" "$title")
quits=(alt+x alt+x)
add_peer() {
    if [[ -x "$2" ]]; then
        labels+=("$1") binaries+=("$2") titles+=("$3") quits+=("$4")
    else
        echo "peer $1 not measured: $2 is not installed (bench/startup.sh --install-peers installs it)"
    fi
}
# Neither peer knows Alt+X: Ctrl+Q is their own quit key.
add_peer sgt-fifteen /usr/games/sgt-fifteen Fifteen ctrl+q
add_peer gnome-taquin /usr/games/gnome-taquin Taquin ctrl+q

measure() {  # measure INDEX OUTFILE
    if ! "$probe" --name "${titles[$1]}" --quit "${quits[$1]}" -- "${binaries[$1]}" >"$2" 2>>"$work/${labels[$1]}.log"
    then
        echo "the probe failed on ${labels[$1]}; its errors:" >&2
        tail -n 20 "$work/${labels[$1]}.log" >&2
        exit 1
    fi
}

echo "Warm-up: one uncounted run of each (libraries into the page cache)"
for i in "${!labels[@]}"; do measure "$i" "$work/warmup"; done
echo "Measuring: $runs rounds, each program in turn within a round"
for round in $(seq "$runs"); do
    for i in "${!labels[@]}"; do measure "$i" "$work/${labels[$i]}.$round"; done
done

# values LABEL KEY: one figure a line, one line a round.
values() { for round in $(seq "$runs"); do sed -n "s/^$2=//p" "$work/$1.$round"; done; }
# stats: median min max of the numbers on standard input.
stats() { sort -g | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%s %s %s\n", m, v[1], v[NR] }'; }
median() { stats | cut -d' ' -f1; }
ratios() {  # ratios LABEL_A LABEL_B KEY: A/B round by round
    paste <(values "$1" "$3") <(values "$2" "$3") | awk '{ printf "%.4f\n", $1 / $2 }'
}

echo
echo "Start-up: fork/exec to the first paint of the mapped main window; exit: the key sent to the process reaped."
echo "Memory: VmRSS and VmHWM from /proc/PID/status 300 ms after the first paint. $runs rounds; $(nproc) CPUs."
echo
echo "| program | start-up ms median (min–max) | exit key | key to gone ms median (min–max) | VmRSS KiB | VmHWM KiB | binary bytes |"
echo "| --- | ---: | --- | ---: | ---: | ---: | ---: |"
for i in "${!labels[@]}"; do
    label=${labels[$i]}
    read -r s_med s_min s_max < <(values "$label" startup_ms | stats)
    read -r q_med q_min q_max < <(values "$label" quit_ms | stats)
    printf '| %s | %.1f (%.1f–%.1f) | %s | %.1f (%.1f–%.1f) | %.0f | %.0f | %s |\n' "$label" \
        "$s_med" "$s_min" "$s_max" "${quits[$i]}" "$q_med" "$q_min" "$q_max" \
        "$(values "$label" rss_kib | median)" "$(values "$label" hwm_kib | median)" "$(stat -L -c %s "${binaries[$i]}")"
done

verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t) ? "met" : "missed" }'; }
game_rss=$(values divavadi rss_kib | median)
echo
echo "| ratio | value | target (informational) | |"
echo "| --- | ---: | ---: | --- |"
for i in "${!labels[@]}"; do
    peer=${labels[$i]}
    [[ "$peer" == divavadi ]] && continue
    start_ratio=$(ratios divavadi "$peer" startup_ms | median)
    rss_ratio=$(awk -v a="$game_rss" -v b="$(values "$peer" rss_kib | median)" 'BEGIN { printf "%.4f", a / b }')
    if [[ "$peer" == floor ]]; then
        printf '| start-up divavadi/floor (median of %d round ratios) | %.3f | ≤ 1.05 | %s |\n' "$runs" \
            "$start_ratio" "$(verdict "$start_ratio" 1.05)"
        printf '| VmRSS divavadi/floor (medians) | %.3f | ≤ 1.00 | %s |\n' "$rss_ratio" "$(verdict "$rss_ratio" 1.00)"
    else
        printf '| start-up divavadi/%s (median of %d round ratios) | %.3f | | |\n' "$peer" "$runs" "$start_ratio"
        printf '| VmRSS divavadi/%s (medians) | %.3f | | |\n' "$peer" "$rss_ratio"
    fi
done
read -r q_med _ q_max < <(values divavadi quit_ms | stats)
printf '| Alt+X to gone, divavadi, median (max) ms | %.1f (%.1f) | < 50 | %s |\n' "$q_med" "$q_max" \
    "$(verdict "$q_max" 50)"

if command -v hyperfine >/dev/null; then
    # A second opinion from a public tool: the probe's whole cycle (start, first paint, key, gone), no settle.
    hf=()
    for i in "${!labels[@]}"; do
        hf+=(-n "${labels[$i]}" "$probe --settle-ms 0 --name '${titles[$i]}' --quit ${quits[$i]} -- ${binaries[$i]}")
    done
    hyperfine -N --style none --warmup 1 --runs "$runs" --export-markdown "$work/hyperfine.md" "${hf[@]}" \
        >/dev/null 2>"$work/hyperfine.log" || cat "$work/hyperfine.log" >&2
    echo
    echo "hyperfine, $runs runs each: the whole cycle from start to gone, through the probe without its settle."
    echo
    sed 's/`//g' "$work/hyperfine.md"
else
    echo "hyperfine is not installed (not in every release): these figures go without its cross-check."
fi

if (( idle )); then
    "$probe" --name "$title" --idle-s 10 -- "$build/divavadi" >"$work/idle" 2>>"$work/divavadi.log"
    ticks=$(sed -n 's/^idle_ticks=//p' "$work/idle")
    echo
    echo "Idle: divavadi left alone for 10 s after its first paint (utime+stime from /proc/PID/stat;"
    echo "run slices: how often any of its threads was put on a CPU, from /proc/PID/task/*/schedstat)."
    echo
    echo "| idle figure | value | target (informational) | |"
    echo "| --- | ---: | ---: | --- |"
    printf '| CPU clock ticks in 10 s | %s | 0 | %s |\n' "$ticks" "$(verdict "$ticks" 0)"
    printf '| run slices in 10 s, all %s threads | %s | | |\n' "$(sed -n 's/^threads=//p' "$work/idle")" \
        "$(sed -n 's/^idle_slices=//p' "$work/idle")"
fi
