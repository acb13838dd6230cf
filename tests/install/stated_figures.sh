#!/usr/bin/env bash
# The scale ranges NEWS (shipped in the package), the README and the manual page state are the game's own: for each setting they
# name with a range "from LOW to HIGH", the game started with LOW and with HIGH keeps the setting, and with a value
# just outside either drops it with its one line. Run where no display is, the game stops after that line.
# Usage: stated_figures.sh PATH-TO-divavadi SOURCE_DIR
set -uo pipefail

binary=$1
source_dir=$2
source "$(dirname "$0")/checks.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# dropped NAME VALUE: whether the game, with NAME=VALUE and no display, says that it ignores the setting.
dropped() {
    env -i PATH="$PATH" HOME="$work" XDG_RUNTIME_DIR="$work" DBUS_SESSION_BUS_ADDRESS=disabled: "$1=$2" \
        timeout -s KILL 20 "$binary" >/dev/null 2>"$work/err" </dev/null
    grep -qF "divavadi: $1=$2 is ignored" "$work/err"
}

# SETTING|STEP|WORD: the settings whose ranges are checked, the step that leaves a range (a whole number, or not),
# and the word the manual page names the setting's range by (after the settings themselves).
settings='QT_SCALE_FACTOR|0.01|factor
QT_FONT_DPI|1|resolution'

for file in NEWS README.md docs/divavadi.6.in; do
    # One line of text, so that a range wrapped over two lines is read whole.
    text=$(tr '\n' ' ' <"$source_dir/$file" | tr -s ' ')
    while IFS='|' read -r name step word; do
        # The first range after the setting's name is its own; the manual page says "a WORD from LOW to HIGH".
        after="\Q$name\E.*?"
        [[ "$file" == *.6.in ]] && after="\b\Q$word\E "
        range=$(echo "$text" | grep -oP "$after""from \K[0-9]+(\.[0-9]+)? to [0-9]+(\.[0-9]+)?" | head -n 1)
        if [ -z "$range" ]; then
            fail "$file states no range for $name (when it says one, it is checked here)"
            continue
        fi
        before=$failures
        low=${range%% to *}
        high=${range##* to }
        below=$(awk -v v="$low" -v s="$step" 'BEGIN { print v - s }')
        above=$(awk -v v="$high" -v s="$step" 'BEGIN { print v + s }')
        for kept in "$low" "$high"; do
            ! dropped "$name" "$kept" || fail "$file: $name from $low to $high, but the game ignores $kept: $(cat "$work/err")"
        done
        for outside in "$below" "$above"; do
            dropped "$name" "$outside" ||
                fail "$file: $name from $low to $high, but the game keeps $outside: $(head -n 3 "$work/err")"
        done
        [ "$failures" -ne "$before" ] ||
            echo "$file: $name from $low to $high, as the game keeps it ($below and $above ignored)"
    done <<<"$settings"
done

# The Qt the README asks for is the one CMakeLists.txt finds.
wanted=$(grep -oP '^divavadi_find_package\(qt6-base-dev Qt6 \K[0-9.]+(?= COMPONENTS)' "$source_dir/CMakeLists.txt")
stated=$(tr '\n' ' ' <"$source_dir/README.md" | grep -oP 'Qt \K[0-9.]+(?= or later)' | head -n 1)
if [ -n "$wanted" ] && [ "$wanted" = "$stated" ]; then
    echo "README.md: Qt $stated or later, as CMakeLists.txt asks"
else
    fail "README.md asks for Qt '${stated}' or later, CMakeLists.txt for '${wanted}'"
fi

checks_done "stated figures" "NEWS, the README and the manual page give the game's own ranges"
