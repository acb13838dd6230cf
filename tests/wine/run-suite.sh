#!/bin/sh
# ctest's emulator for the cross-built suites: the suite under Wine, in the prefix and on the display that
# scripts/windows.sh test made for the run, never in the user's own ~/.wine.
if [ -z "${WINEPREFIX:-}" ] || [ -z "${DISPLAY:-}" ]; then
    echo "run-suite: no WINEPREFIX or DISPLAY: run the Windows suites with scripts/windows.sh test" >&2
    exit 1
fi
exec "${WINE:-/usr/lib/wine/wine64}" "$@"
