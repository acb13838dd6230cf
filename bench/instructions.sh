#!/usr/bin/env bash
# Instructions, which no load on the machine changes: the game and the floor under callgrind, from exec to the
# first frame and through a fixed series of clicks, each count printed with its ratio to the floor's.
# usage: bench/instructions.sh [--short] [--keep DIR] [--also LABEL=BINARY]...
#   --short   one run of each and five clicks, for CI; the bounds are checked either way
#   --keep    leave each run's callgrind files in DIR, for callgrind_annotate
#   --also    measure BINARY too (another build of the game, say before a change), as LABEL, in the same run
# Ends with status 1 when a ratio passes its bound: start-up ≤ 1.02, a click of either kind ≤ 1.15.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C

short=0
keep=
also=()
while (( $# > 0 )); do
    case "$1" in
        --short) short=1 ;;
        --keep) keep=${2:?--keep needs a folder}; shift ;;
        --also) [[ "${2:-}" == ?*=?* ]] || { echo "--also needs LABEL=BINARY" >&2; exit 2; }
            also+=("$2"); shift ;;
        *) echo "usage: $0 [--short] [--keep DIR] [--also LABEL=BINARY]..." >&2; exit 2 ;;
    esac
    shift
done
StartupBound=1.02
ClickBound=1.15

scripts/install-deps.sh bench
cmake --preset bench >/dev/null
cmake --build --preset bench --target divavadi bench_floor >/dev/null
build=build/bench
source tests/harness/x-session.sh
work=$WORK_DIR
[[ -n "$keep" ]] && mkdir -p "$keep"

# Both programs from the game's fixed start, its blank on cell 12 (bench/floor.cpp puts the floor's there):
# tile 1 on cell 15 and whatever stands on cell 0 are refused, the tile beside the blank goes back and forth.
if (( short )); then
    runs=1 clicks=(15 13 12 0 15)
else
    runs=2 clicks=(15 13 12 0 13 12 15 13 12)
fi
refused_cells=" 15 0 "
kind_of() { if [[ "$refused_cells" == *" $1 "* ]]; then echo refused; else echo legal; fi; }

# The same quiet session for both, whatever the caller's: its own home, the C library's UTF-8 locale, no session
# bus (x-session.sh), no settings daemon.
export HOME=$work/home GSETTINGS_BACKEND=memory
mkdir -p "$HOME"
unset QT_STYLE_OVERRIDE XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME LANGUAGE
# QT_HASH_SEED=0: the same hash tables run to run, as a random seed moved a click by some per cent.
subject_env=(env -u LC_ALL -u LC_CTYPE -u LC_MESSAGES LANG=C.UTF-8 QT_HASH_SEED=0)
start_xvfb -br

# wait_idle PID: returns once every thread of PID has slept through three looks in a row (its states and
# run counts unchanged): a dump then cuts the count between two events, never inside one.
wait_idle() {
    local last='' now same=0 task stat slices
    for _ in $(patience 400); do
        now=
        for task in /proc/"$1"/task/*; do
            # Read by the shell itself: a process a look would cost more than the look on a busy machine.
            { read -r stat <"$task/stat" && read -r _ _ slices <"$task/schedstat"; } 2>/dev/null || continue
            stat=${stat##*) }
            now+="${stat%% *}:$slices "
        done
        [[ -d /proc/$1 ]] || fail "the program under callgrind ended: $(tail -n 20 "$GAME_LOG")"
        if [[ "$now" == "$last" && "$now" != *R:* && "$now" != *D:* ]]; then
            (( ++same >= 3 )) && return 0
        else
            same=0
        fi
        last=$now
        sleep 0.04
    done
    fail "the program under callgrind did not go idle"
}
# dump LABEL: the counts since the last dump, into a file of their own.
dump() { wait_idle "$GAME_PID"; callgrind_control --dump="$1" "$GAME_PID" >/dev/null 2>&1; }

# measure LABEL BINARY OUT: one run under callgrind; OUT gets one line a phase: the phase and its instructions.
measure() {
    local label=$1 binary=$2 out=$3 dir=$work/$1.$RANDOM menu before after index=0 cell x y
    mkdir -p "$dir"
    GAME_LOG=$dir/log
    # The pointer outside both windows when they map: the first move into a window is the same for both.
    xdotool mousemove 1023 767
    # The first flush of the backing store is the first frame sent to the X server.
    "${subject_env[@]}" valgrind --tool=callgrind --callgrind-out-file="$dir/callgrind.out" \
        --dump-before='QBackingStore::flush*' "$binary" >"$GAME_LOG" 2>&1 &
    GAME_PID=$!
    WINDOW=$(wait_window "$MAIN_TITLE_PATTERN" 60) || exit 1
    dump started
    menu=$(menu_height)
    for cell in "${clicks[@]}"; do
        index=$((index + 1))
        read -r x y < <(cell_centre "$cell")
        xdotool mousemove --window "$WINDOW" "$x" $((menu + y))
        dump "move-$index"
        before=$(window_image)
        xdotool mousedown 1
        wait_idle "$GAME_PID"
        xdotool mouseup 1
        dump "click-$index-$cell"
        after=$(window_image)
        # A click that did not do what the series says would measure something else.
        if [[ $(kind_of "$cell") == legal ]]; then
            [[ "$after" != "$before" ]] || fail "$label: click $index, on cell $cell, moved nothing"
        else
            [[ "$after" == "$before" ]] || fail "$label: click $index, on cell $cell, changed the window"
        fi
    done
    kill -KILL "$GAME_PID"
    wait "$GAME_PID" 2>/dev/null || true
    GAME_PID=
    # The dumps in order; each labelled one closes a phase, and the flushes' own dumps fall inside phases.
    # The first dump ends at the first frame: that is the start-up.
    local number=1
    while [[ -f "$dir/callgrind.out.$number" ]]; do
        file=$dir/callgrind.out.$((number++))
        awk '/^desc: Trigger:/ { sub(/^desc: Trigger: /, ""); trigger = $0 } /^summary:/ { print trigger "\t" $2 }' "$file"
    done | awk -F'\t' '
        NR == 1 { printf "startup\t%.0f\n", $2; next }
        { sum += $2 }
        $1 ~ /^dump / { sub(/^dump /, "", $1); printf "%s\t%.0f\n", $1, sum; sum = 0 }' >"$out"
    [[ -n "$keep" ]] && cp -r "$dir" "$keep/"
    return 0
}

labels=(floor divavadi)
binaries=("$build/bench/bench_floor" "$build/divavadi")
for subject in "${also[@]}"; do
    labels+=("${subject%%=*}") binaries+=("$(realpath "${subject#*=}")")
done
echo "Warm-up: one uncounted start of each (font caches and libraries into memory)"
for binary in "${binaries[@]}"; do
    "${subject_env[@]}" timeout 20 "$binary" >/dev/null 2>&1 &
    GAME_PID=$!
    wait_window "$MAIN_TITLE_PATTERN" 20 >/dev/null
    kill "$GAME_PID"; wait "$GAME_PID" 2>/dev/null || true
    GAME_PID=
done
echo "Measuring: $runs run(s) of each under callgrind, ${#clicks[@]} clicks on cells ${clicks[*]}"
for run in $(seq "$runs"); do
    for i in "${!labels[@]}"; do measure "${labels[$i]}" "${binaries[$i]}" "$work/${labels[$i]}.$run"; done
done

# figure RUN LABEL PHASE: the instructions of one phase; PHASE legal or refused: the median of that kind's
# clicks (a click's count moves by a few per cent from run to run, with the threads' turns at the X events).
figure() {
    awk -F'\t' -v p="$3" -v refused="$refused_cells" '
        p == "legal" || p == "refused" {
            split($1, part, "-"); kind = index(refused, " " part[3] " ") ? "refused" : "legal"
            if ($1 ~ /^click-/ && kind == p) {
                v[++n] = $2 + 0
                for (i = n; i > 1 && v[i - 1] > v[i]; i--) { t = v[i]; v[i] = v[i - 1]; v[i - 1] = t } }
            next }
        $1 == p { print $2 }
        END { if (n) printf "%.0f\n", n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2 }' "$work/$2.$1"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
group() { awk -v n="$1" 'BEGIN { s = sprintf("%.0f", n); t = ""
    while (length(s) > 3) { t = "," substr(s, length(s) - 2) t; s = substr(s, 1, length(s) - 3) }
    print s t }'; }
over() { awk -v v="$1" -v b="$2" 'BEGIN { exit !(v > b) }'; }
# row RUN TITLE PHASE [BOUND]: the floor's figure, then each program's with its ratio to the floor's.
row() {
    local floor line label value
    floor=$(figure "$1" floor "$3")
    line="| $2 | $(group "$floor") |"
    for label in "${labels[@]:1}"; do
        value=$(figure "$1" "$label" "$3")
        line+=" $(group "$value") | $(ratio "$value" "$floor") |"
        if [[ -n "${4:-}" && "$label" == divavadi ]] && over "$(ratio "$value" "$floor")" "$4"; then
            failed+=("run $1: $2, $(ratio "$value" "$floor") > $4")
        fi
    done
    echo "$line ${4:-} |"
}
failed=()
echo
echo "Instructions (callgrind's Ir, all threads): start-up is exec to the first frame (the first backing-store flush);"
echo "a click is the press and the release on a cell with the pointer already there, up to the program idle again."
# Debian 13 calls the package libqt6core6t64.
qt=$(dpkg-query -W -f='${Version}\n' 'libqt6core6*' 2>/dev/null | head -n1)
echo "$(nproc) CPUs; Qt ${qt:-?}; $(. /etc/os-release; echo "$PRETTY_NAME")."
for i in "${!labels[@]}"; do echo "${labels[$i]}: ${binaries[$i]}, $(stat -L -c %s "${binaries[$i]}") bytes"; done
header="| phase | floor |" rule="| --- | ---: |"
for label in "${labels[@]:1}"; do header+=" $label | ratio |" rule+=" ---: | ---: |"; done
for run in $(seq "$runs"); do
    echo
    echo "Run $run:"
    echo
    echo "$header bound |"
    echo "$rule ---: |"
    row "$run" "start-up to the first frame" startup "$StartupBound"
    row "$run" "the first frame to idle" started
    index=0
    for cell in "${clicks[@]}"; do
        index=$((index + 1))
        row "$run" "click $index, cell $cell ($(kind_of "$cell"))" "click-$index-$cell"
    done
    for kind in legal refused; do row "$run" "a $kind click (median)" "$kind" "$ClickBound"; done
done
echo
if (( ${#failed[@]} > 0 )); then
    printf 'over its bound: %s\n' "${failed[@]}"
    exit 1
fi
echo "every ratio within its bound"
