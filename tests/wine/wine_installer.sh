#!/usr/bin/env bash
# The installer under Wine, in a prefix of its own: a silent install puts the game under Program Files with
# a Start-menu shortcut and an uninstall entry of the game's version, the shortcut starts the game, a silent
# uninstall while the game runs fails and changes nothing, and once the game has ended the silent uninstall
# takes away every file, the shortcut and the entry, leaving the prefix's files as they were before, and the
# home as it was.
# usage: wine_installer.sh PATH-TO-divavadi-VERSION-setup.exe VERSION
set -euo pipefail
here=$(dirname "$0")
source "$here/../harness/x-session.sh"
source "$here/wine-session.sh"
setup=${1:?usage: wine_installer.sh PATH-TO-divavadi-VERSION-setup.exe VERSION}
version=${2:?usage: wine_installer.sh PATH-TO-divavadi-VERSION-setup.exe VERSION}
[[ -f "$setup" ]] || fail "no installer at $setup"

start_xvfb
start_window_manager
start_wine
echo "installer: wineboot -i took $WINEBOOT_SECONDS s"

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Divavadi'
install_dir='C:\Program Files\Divavadi'
shortcut='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Divavadi.lnk'
# The prefix's files, but for the temporary folders: the uninstaller runs from a copy of itself there, which
# Windows removes at the next restart, not the uninstaller.
files() {
    (cd "$WINEPREFIX/drive_c" && find . -path './users/*/Temp' -prune -o -path './windows/temp' -prune -o -print) | LC_ALL=C sort
}
# wineserver -w returns once every program of the prefix has ended: the installer's, the uninstaller's
# copy of itself included.
wait_wine() { timeout "${1:-60}" "$WINESERVER" -w || fail "programs of the prefix still running after ${1:-60} s"; }

files >"$WORK_DIR/before"
"$WINE" "$setup" /S >"$WORK_DIR/setup.log" 2>&1 || fail "the silent install failed ($?): $(cat "$WORK_DIR/setup.log")"
wait_wine

for file in divavadi.exe uninstall.exe LICENSE.txt THIRD-PARTY.txt; do
    [[ -f "$(unix_path "$install_dir")/$file" ]] || fail "$install_dir\\$file was not installed"
done
[[ -f "$(unix_path "$shortcut")" ]] || fail "no Start-menu shortcut at $shortcut"
"$WINE" reg query "$key" /v UninstallString >"$WORK_DIR/reg.log" 2>&1 || fail "no uninstall entry $key"
grep -qF 'uninstall.exe' "$WORK_DIR/reg.log" || fail "the uninstall entry names no uninstaller: $(cat "$WORK_DIR/reg.log")"
"$WINE" reg query "$key" /v DisplayVersion >"$WORK_DIR/reg.log" 2>&1 || fail "the uninstall entry has no version"
grep -qE "DisplayVersion[[:space:]]+REG_SZ[[:space:]]+$version"$'\r?$' "$WORK_DIR/reg.log" ||
    fail "the uninstall entry's version is not $version: $(cat "$WORK_DIR/reg.log")"

# The game as the Start menu starts it: through its shortcut.
GAME_LOG=$WORK_DIR/game.log
"$WINE" start /unix "$(unix_path "$shortcut")" >"$GAME_LOG" 2>&1
WINDOW=$(wine_window divavadi.exe "$MAIN_TITLE" 60) || exit 1
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
[[ "$WIDTH" -eq "$CLIENT_WIDTH" ]] || fail "the installed game's window is $WIDTH wide, expected $CLIENT_WIDTH"

# The uninstall while the game runs: NSIS's uninstaller runs from a copy of itself that nobody waits for, but
# with _?=FOLDER it runs in place and its exit code is the uninstall's. The folder follows _?= unquoted, to
# the end of the command line, which Wine writes only as a batch file has it.
printf '"%s\\uninstall.exe" /S _?=%s\r\nexit /b %%ERRORLEVEL%%\r\n' "$install_dir" "$install_dir" \
    >"$WINEPREFIX/drive_c/uninstall-in-place.bat"
status=0
"$WINE" cmd /c 'C:\uninstall-in-place.bat' >"$WORK_DIR/uninstall.log" 2>&1 || status=$?
rm "$WINEPREFIX/drive_c/uninstall-in-place.bat"
[[ "$status" -eq 2 ]] || fail "the silent uninstall with the game running ended with $status, not 2: $(cat "$WORK_DIR/uninstall.log")"
for file in divavadi.exe uninstall.exe LICENSE.txt THIRD-PARTY.txt; do
    [[ -f "$(unix_path "$install_dir")/$file" ]] ||
        fail "the silent uninstall with the game running removed $install_dir\\$file, and failed ($status)"
done
[[ -f "$(unix_path "$shortcut")" ]] || fail "the silent uninstall with the game running removed the shortcut"
"$WINE" reg query "$key" >/dev/null 2>&1 || fail "the silent uninstall with the game running removed the entry"

xdotool windowfocus --sync "$WINDOW"
xdotool key alt+x
wait_wine 20

"$WINE" "$(unix_path "$install_dir")/uninstall.exe" /S >"$WORK_DIR/uninstall.log" 2>&1 ||
    fail "the silent uninstall failed: $(cat "$WORK_DIR/uninstall.log")"
wait_wine
files >"$WORK_DIR/after"
diff -u "$WORK_DIR/before" "$WORK_DIR/after" >"$WORK_DIR/left" || fail "the uninstall left the prefix changed: $(cat "$WORK_DIR/left")"
if "$WINE" reg query "$key" >/dev/null 2>&1; then
    fail "the uninstall left its registry entry $key"
fi
home_left_alone
echo "installer: the game, its shortcut and its uninstall entry of $version installed; the shortcut started the" \
    "game; the uninstall with the game running ended with $status and left all; after it, the uninstall left the" \
    "prefix's $(wc -l <"$WORK_DIR/before") files as they were, no entry, and the home as it was"
