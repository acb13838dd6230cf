#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test, then all of them again under ASan and UBSan;
# a failure ends the run with one line: which half failed, at which stage, and what did not run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
# No session bus for anything started from here: Qt could otherwise start one that outlives the run.
export DBUS_SESSION_BUS_ADDRESS=disabled:
# A font cache of the run's own, tried before the system's: as root, a game started under a resource limit
# that keeps fontconfig from reading the fonts would otherwise write an empty cache for their folders into
# /var/cache/fontconfig, and every later program on the machine would find no fonts there.
fonts=$(mktemp -d)
trap 'rm -rf "$fonts"' EXIT
# Readable by the other users some tests run the game as.
chmod 755 "$fonts"
printf '%s\n' '<?xml version="1.0"?>' '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">' \
    "<fontconfig><cachedir>$fonts/cache</cachedir>" \
    '<include ignore_missing="yes">/etc/fonts/fonts.conf</include></fontconfig>' >"$fonts/fonts.conf"
export FONTCONFIG_FILE=$fonts/fonts.conf
jobs=$(nproc)

presets=(debug sanitizers)
stages=(configure build tests)
for p in "${!presets[@]}"; do
    preset=${presets[$p]}
    for s in "${!stages[@]}"; do
        case ${stages[$s]} in
            configure) command=(cmake --preset "$preset") ;;
            build) command=(cmake --build --preset "$preset" -j "$jobs") ;;
            tests) command=(ctest --preset "$preset" -j "$jobs") ;;
        esac
        started=$SECONDS
        if "${command[@]}"; then
            # Each stage's time, so that a run on a small or busy machine shows where its time went.
            echo "test.sh: the $preset half's ${stages[$s]} took $((SECONDS - started)) s"
            continue
        fi
        not_run=()
        for later in "${stages[@]:s+1}"; do not_run+=("its $later"); done
        for later in "${presets[@]:p+1}"; do not_run+=("the $later half"); done
        summary="test.sh: the $preset half failed at its ${stages[$s]} (${command[*]})"
        if ((${#not_run[@]})); then
            summary+="; not run: $(printf '%s, ' "${not_run[@]}" | sed 's/, $//')"
        fi
        echo "$summary" >&2
        exit 1
    done
done
