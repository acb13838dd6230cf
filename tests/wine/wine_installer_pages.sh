#!/usr/bin/env bash
# The installer and the uninstaller as a player clicks through them under Wine, in a prefix of its own: every
# page is titled by the bare caption, the last page shows the game's picture and starts no game (the installer
# runs as administrator), and the uninstaller, with the game running, asks to close it and goes on once it is.
# Every page's words, read with dialog_texts as they are shown, quote in the game's «» and keep their spaces.
# usage: wine_installer_pages.sh PATH-TO-divavadi-VERSION-setup.exe PATH-TO-dialog_texts.exe
set -euo pipefail
here=$(dirname "$0")
source "$here/../harness/x-session.sh"
source "$here/wine-session.sh"
usage="usage: wine_installer_pages.sh PATH-TO-divavadi-VERSION-setup.exe PATH-TO-dialog_texts.exe"
setup=${1:?$usage}
dialog_texts=${2:?$usage}
[[ -f "$setup" ]] || fail "no installer at $setup"
[[ -f "$dialog_texts" ]] || fail "no dialog_texts at $dialog_texts"

start_xvfb
start_window_manager
start_wine
echo "installer pages: wineboot -i took $WINEBOOT_SECONDS s"

install_dir='C:\Program Files\Divavadi'
shortcut='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Divavadi.lnk'
setup_program=$(basename "$setup" | tr '[:upper:]' '[:lower:]')
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Divavadi'

# next_page WINDOW TITLE: Enter on the page's default button, then waits for the next page, titled TITLE.
next_page() {
    local before
    before=$(xwd -silent -id "$1" | md5sum)
    xdotool windowfocus --sync "$1" key Return
    for _ in $(seq 200); do
        [[ $(xwd -silent -id "$1" 2>/dev/null | md5sum) != "$before" ]] && break
        sleep 0.05
    done
    sleep 0.3
    [[ "$(window_title "$1")" == "$2" ]] || fail "the page after Enter is titled «$(window_title "$1")», not «$2»"
}
# read_page NAME: what the dialogs on the screen say now, under the heading NAME in pages.txt.
pages=$WORK_DIR/pages.txt
read_page() {
    local texts
    texts=$("$WINE" "$dialog_texts" 2>>"$WORK_DIR/dialog_texts.log") || fail "dialog_texts failed on the page $1"
    [[ -n "$texts" ]] || fail "dialog_texts read no text on the page $1"
    printf '== %s\n%s\n' "$1" "$texts" >>"$pages"
}
# wait_for FILE SECONDS: until the Unix path FILE exists.
wait_for() {
    for _ in $(seq $(($2 * 20))); do
        [[ -e "$1" ]] && return 0
        sleep 0.05
    done
    fail "no $1 within $2 s"
}

"$WINE" "$setup" >"$WORK_DIR/setup.log" 2>&1 &
SETUP_PID=$!
caption='Установка Divavadi'
window=$(wine_window "$setup_program" "$caption" 60) || exit 1   # the licence
read_page licence
next_page "$window" "$caption"                                   # the folder
read_page folder
xdotool windowfocus --sync "$window" key Return                  # Установить
wait_for "$(unix_path "$shortcut")" 60
# The finish page follows the installation's log at once.
sleep 1
[[ "$(window_title "$window")" == "$caption" ]] || fail "the last page is titled «$(window_title "$window")»"
read_page "installer's last"
# The side picture's dusk sky at its top left, and the game's board drawn on it, not NSIS's own picture.
sky=$(pixel_at "$window" 8 8)
near "$sky" 26307a || fail "the last page's picture reads $sky at 8, 8, not the game's sky (about 26307a)"
board=$(pixel_at "$window" 24 66)
near "$board" 4a3322 || fail "the last page's picture reads $board at 24, 66, not the game's board (about 4a3322)"
xdotool windowfocus --sync "$window" key Return                  # Готово
for _ in $(seq 200); do
    kill -0 "$SETUP_PID" 2>/dev/null || break
    sleep 0.05
done
kill -0 "$SETUP_PID" 2>/dev/null && fail "the installer did not end on Enter on its last page"
# An elevated installer must not start the game; it would show within a few seconds.
sleep 4
started=$(xdotool search --onlyvisible --class '^divavadi\.exe$' 2>/dev/null || true)
[[ -z "$started" ]] || fail "the installer started the game as it ended"

# The uninstaller with the game running: it asks, and goes on once the game has ended.
GAME_LOG=$WORK_DIR/game.log
"$WINE" start /unix "$(unix_path "$shortcut")" >"$GAME_LOG" 2>&1
game=$(wine_window divavadi.exe "$MAIN_TITLE" 60) || exit 1
"$WINE" "$(unix_path "$install_dir")/uninstall.exe" >"$WORK_DIR/uninstall.log" 2>&1
caption='Удаление Divavadi'
# The uninstaller's copy of itself has a name of its own: its window is found by its title.
uninstaller=$(wine_window '*' "$caption" 60) || exit 1          # the confirmation
read_page confirmation
xdotool windowfocus --sync "$uninstaller" key Return             # Удалить
sleep 0.5
# the_box: the uninstaller's message box, a window of its title besides its own and the game's.
the_box() {
    local id
    for id in $(program_windows '*'); do
        [[ "$id" != "$uninstaller" && "$id" != "$game" && "$(window_title "$id")" == "$caption" ]] && { echo "$id"; return 0; }
    done
    return 0
}
box=
for _ in $(seq 200); do
    box=$(the_box)
    [[ -n "$box" ]] && break
    sleep 0.05
done
[[ -n "$box" ]] || fail "the uninstaller did not ask to close the running game"
read_page "the box asking to close the game"
[[ -f "$(unix_path "$install_dir")/divavadi.exe" ]] || fail "the uninstaller removed the running game's file before it asked"
# The uninstaller's windows cover the game's: it is closed as Windows closes a program, by its close message.
"$WINE" taskkill /im divavadi.exe >"$WORK_DIR/taskkill.log" 2>&1 || fail "taskkill: $(cat "$WORK_DIR/taskkill.log")"
for _ in $(seq 200); do
    [[ -z "$(xdotool search --onlyvisible --class '^divavadi\.exe$' 2>/dev/null || true)" ]] && break
    sleep 0.05
done
# The game's process may outlive its window for a moment: the box then asks again, as it would a player.
for _ in $(seq 10); do
    [[ -n "$box" ]] && { xdotool windowfocus --sync "$box" key Return 2>/dev/null || true; }  # Повтор
    for _ in $(seq 40); do
        [[ ! -e "$(unix_path "$install_dir")" ]] && break 2
        sleep 0.05
    done
    box=$(the_box)
done
[[ ! -e "$(unix_path "$install_dir")" ]] || fail "the uninstall after the game ended left $(ls "$(unix_path "$install_dir")")"
"$WINE" reg query "$key" >/dev/null 2>&1 && fail "the uninstall after the game ended left its entry"
sleep 1
[[ "$(window_title "$uninstaller")" == "$caption" ]] || fail "the uninstaller's last page is titled «$(window_title "$uninstaller")»"
read_page "uninstaller's last"
xdotool windowfocus --sync "$uninstaller" key Return             # Готово
timeout 30 "$WINESERVER" -w || fail "the uninstaller did not end on Enter on its last page"
home_left_alone

# One style of quotes and spacing on every page: «» as the game's own texts have them, never "" or “”, and a
# space (or a punctuation mark) on the outer side of each. The licence's own English text is its authors'.
shown=$(grep -v -e '^== ' -e '^RichEdit' -e '^RICHEDIT' "$pages" | cut -f2-)
odd=$(LC_ALL=C.UTF-8 grep -P '["“”„]|»[\p{L}\p{N}]|[\p{L}\p{N}]«' <<<"$shown" || true)
[[ -z "$odd" ]] || fail "quoted or spaced unlike the game's texts: $odd (every page: $(cat "$pages"))"
for page in licence folder "installer's last" confirmation "the box asking to close the game" "uninstaller's last"; do
    grep -qxF "== $page" "$pages" || fail "the page $page was not read"
done
# The words are the pages' own, not a leftover of another page: each page's button is named on it.
for expected in 'нажмите кнопку «Принимаю»' 'нажмите кнопку «Обзор»' 'Нажмите кнопку «Удалить»' 'Нажмите кнопку «Готово», '; do
    grep -qF "$expected" "$pages" || fail "no page says «$expected» (every page: $(cat "$pages"))"
done
echo "installer pages: every page titled «Установка Divavadi», the game's picture on the last, no game started;" \
    "the uninstaller asked to close the running game, then removed everything, its pages titled «$caption»;" \
    "$(grep -c . <<<"$shown") texts on $(grep -c '^== ' "$pages") pages, each quoted in «» with its spaces"
