#!/usr/bin/env bash
# ctest's emulator for the cross-built suites: the suite under Wine, in the prefix and on the display that
# scripts/windows.sh made for the run, never in the user's own ~/.wine.
set -euo pipefail
if [[ -z "${WINEPREFIX:-}" || -z "${DISPLAY:-}" ]]; then
    echo "run-suite: no WINEPREFIX or DISPLAY: run the Windows suites with scripts/windows.sh" >&2
    exit 1
fi
# Wine keeps the host's QT_ variables from Windows programs, whose Qt is not the host's, and passes a WINEQT_
# one on without its WINE: the suites' own settings (QT_SCALE_FACTOR, ...) go that way.
while IFS= read -r name; do
    export "WINE$name=${!name}"
done < <(compgen -e | grep '^QT_' || true)
exec "${WINE:-/usr/lib/wine/wine64}" "$@"
