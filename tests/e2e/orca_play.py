"""Plays the first deal by ear: Orca is running in Russian and speaks into a file; every press is followed by
what Orca says of it. The first move, two refusals in a row, a step down and up a column and the winning
move are made with Orca's own keys, as a player makes them; the rest with AT-SPI presses, with DIVAVADI_ORCA_LOAD=1
the machine kept busy beside them (a spinning process for every two cores: off in the suite, where the other
tests run beside it and would be slowed by it). After the win:
two deals in a row, each read by Orca's review as dealt, and About, each of its texts said and the focus back
on the board once it closes. Usage: orca_play.py SOLVER SPEECH_FILE
WHOLE_FILE VOICES_FILE MAIN_WINDOW_ID ORCA_VERSION (WHOLE_FILE: what was spoken to its end; VOICES_FILE:
"LANGUAGE VOICE TEXT" an utterance)"""

import ctypes
import os
import re
import signal
import subprocess
import sys
import time

from atspi_game import (
    ABOUT_TITLE,
    MAIN_TITLE,
    Failure,
    Game,
    act,
    children,
    find,
    neighbours,
    place,
    role,
    solution,
    wait_until,
    win_prompt,
)

REFUSED = os.environ["TILE_REFUSED"]
# «Screen reader on.», the first thing Orca says, in its Russian.
ORCA_ON = "Чтение с экрана включено"

# Orca's flat review keys in its default desktop layout. Its bindings name the keypad's keys as they are with
# Num Lock off, and xdotool presses them by those names: KP_Up (the 8) reads the review cursor's line, KP_Home
# and KP_Page_Up (7 and 9) step to the line above or below and read it, KP_Begin (5) reads the item (a cell's
# name, one word), KP_Left and KP_Right (4 and 6) step to the item before or after and read it, KP_Divide
# clicks the item.
LINE, LINE_ABOVE, LINE_BELOW = "KP_Up", "KP_Home", "KP_Page_Up"
ITEM, ITEM_BEFORE, ITEM_AFTER = "KP_Begin", "KP_Left", "KP_Right"
CLICK = "KP_Divide"
# Orca's "where am I" for the review cursor's object (Insert+KP_5): the cell's row and its place.
REREAD = "Insert+KP_Begin"
# The review cursor to the cell above or below: Orca 43 has Insert (its modifier) with KP_4 and KP_6 for it;
# Orca 48 takes those keys to the first cell of the line above or below, where a player goes on by KP_6.
COLUMN_KEYS = {43: ("Insert+KP_Left", "Insert+KP_Right")}
# The Orcas whose KP_Divide clicks the mouse: their own late click's press can cut what was said before it.
CLICKS_THE_MOUSE = {43}
# Orca takes a key pressed again within this many seconds (its doubleClickTimeout) for a double press, which
# does something else (KP_Up twice spells the line) or nothing.
DOUBLE_PRESS = 0.5


class Speech:
    """What Orca has said since the last mark, a line an utterance."""

    def __init__(self, path):
        self.path = path
        self.seen = 0
        # When words were last found said: Orca had handled the key that made them by then.
        self.heard_at = 0.0

    def lines(self):
        """The lines written to their end: one being written may stop inside a letter."""
        with open(self.path, "rb") as file:
            text = file.read()
        return text[: text.rfind(b"\n") + 1].decode("utf-8").splitlines()

    def mark(self):
        """Past all said so far, once Orca has been quiet for a moment: a row it is reading goes on."""
        while True:
            count = len(self.lines())
            time.sleep(0.4)
            if len(self.lines()) == count:
                break
        self.seen = len(self.lines())
        self.heard_at = time.monotonic()

    def new(self):
        return self.lines()[self.seen :]

    def hear(self, what, test, seconds=30):
        """The new lines once `test` passes on them; then the mark moves past them."""
        try:
            heard = wait_until(what, seconds, lambda: (lambda lines: lines if test(lines) else None)(self.new()))
        except Failure:
            said_instead = f"it said {self.new()!r}" if self.new() else "it said nothing"
            raise Failure(f"Orca did not say {what}; {said_instead}") from None
        self.seen += len(heard)
        self.heard_at = time.monotonic()
        return heard


class Load:
    """The machine kept busy while it is entered: a spinning process for every two cores this one may use (one
    at least), each ended with it, and killed should this process die first."""

    def __init__(self, on):
        self.on, self.processes, self.load = on, [], None

    def __enter__(self):
        if self.on:
            libc = ctypes.CDLL(None, use_errno=True)
            # PR_SET_PDEATHSIG: the kernel kills the child once its parent has gone.
            die_with_parent = lambda: libc.prctl(1, signal.SIGKILL)  # noqa: E731
            cores = max(1, len(os.sched_getaffinity(0)) // 2)
            self.processes = [
                subprocess.Popen(["sh", "-c", "while :; do :; done"], preexec_fn=die_with_parent) for _ in range(cores)
            ]
        return self

    def __exit__(self, *_):
        self.load = os.getloadavg()[0]
        for process in self.processes:
            process.kill()
            process.wait()

    def __str__(self):
        if not self.on:
            return "no load of the test's own (DIVAVADI_ORCA_LOAD=1 makes one)"
        return f"{len(self.processes)} spinning processes beside the moves, load average {self.load:.1f} at the win"


def spoken(line):
    """A line as compared: Orca 43 closes an utterance with a full stop, Orca 48 not always."""
    return line.strip().rstrip(".").strip()


def only_refusal(lines):
    """The refusal once, and nothing said of a tile or a place: besides it, Orca says at most the role
    («уведомление», an utterance of its own in Orca 48) and the click key's name («косая черта», Orca 43)."""
    return sum(REFUSED in line for line in lines) == 1 and not any(
        re.search(r"\d", line) for line in lines if REFUSED not in line
    )


def said(lines, *parts):
    return all(any(part in line for line in lines) for part in parts)


def key(window, name):
    """A key to the window, once the window manager has activated it and the X server gives it the keyboard:
    press_keys's key goes to the keyboard's window, which on a busy machine can lag behind the activation."""
    subprocess.run(["xdotool", "windowactivate", "--sync", window, "windowfocus", "--sync", window], check=True)
    key_here(name)


def key_here(name):
    """A key to whichever window has the keyboard, as a player presses it in a dialog: by press_keys, as
    xdotool's key adds the modifiers of the keymap's first entry for the key's level (Alt, on Debian
    testing's F-keys)."""
    subprocess.run([os.environ["PRESS_KEYS"], name], check=True)


class Review:
    """Orca's review cursor moved by its own keys, sent to the X server as a player's key presses; each key
    must be answered with the words it reads, so a key Orca ignores fails where it was pressed."""

    def __init__(self, speech, window, game, orca):
        self.speech, self.window, self.game, self.orca = speech, window, game, orca
        self.pressed = []
        # The tiles whose move by the keys Orca cut, re-read by REREAD; the refusals it cut, clicked again.
        self.cut = []
        self.refusals_cut = 0
        # How many more clicks than presses of its key the win prompt counted (Orca 43's press after its click).
        self.counted_twice = 0

    def press(self, name, what, expected):
        """Presses Orca's key `name`; the line Orca reads for it, one of `expected`."""

        def read(lines):
            return [spoken(line) for line in lines if spoken(line) in expected]

        self.speech.mark()
        self.send(name)
        return read(self.speech.hear(f"{what} for its key {name}", read, seconds=15))[-1]

    def point_at(self, cell):
        """As a player finds a tile by ear: the review cursor's line read, the cell's row reached line by
        line, the item under the cursor read, then the cell reached item by item."""
        names = [node.get_name() for node in self.game.cells()]
        rows = [names[row * 4 : row * 4 + 4] for row in range(4)]
        lines = [" ".join(cells) for cells in rows]
        menu_bar = find(self.game.frame, lambda node: role(node) == "menu bar")
        menus = " ".join(menu.get_name() for menu in children(menu_bar))
        line = self.press(LINE, "a line of the window", [*lines, menus])
        # The menu bar is the only line above the board.
        row = lines.index(line) if line in lines else -1
        while row != cell // 4:
            step = 1 if row < cell // 4 else -1
            row += step
            self.press(LINE_BELOW if step > 0 else LINE_ABOVE, f"row {row + 1}", [lines[row]])
        column = rows[row].index(self.press(ITEM, "a cell's name", rows[row]))
        while column != cell % 4:
            step = 1 if column < cell % 4 else -1
            column += step
            self.press(ITEM_AFTER if step > 0 else ITEM_BEFORE, f"the cell {column + 1} of row {row + 1}",
                       [rows[row][column]])

    def column_step(self, cell, down):
        """The review cursor from `cell` to the cell below or above it, by Orca's own key for it; the name
        Orca reads must be that cell's."""
        to = cell + 4 if down else cell - 4
        names = [node.get_name() for node in self.game.cells()]
        what = f"the cell {'below' if down else 'above'}, {names[to]}"
        if self.orca in COLUMN_KEYS:
            above, below = COLUMN_KEYS[self.orca]
            self.press(below if down else above, what, [names[to]])
            return to
        # The same keys to the line's first cell (its name, or the line), then along the line.
        row = names[to // 4 * 4 : to // 4 * 4 + 4]
        step = "Insert+KP_Right" if down else "Insert+KP_Left"
        self.press(step, f"{what}'s row, its first cell", [row[0], " ".join(row)])
        for column in range(1, to % 4 + 1):
            self.press(ITEM_AFTER, f"{what}, the cell {column + 1} of its row", [row[column]])
        return to

    def click(self):
        """The click key, with no words waited for: what the click does is heard after it."""
        self.send(CLICK)

    def send(self, name):
        """Orca's key `name`, pressed as a player presses a key again: once Orca's double press is over."""
        if self.pressed and self.pressed[-1] == name:
            time.sleep(max(0.0, self.speech.heard_at + DOUBLE_PRESS + 0.1 - time.monotonic()))
        key(self.window, name)
        self.pressed.append(name)

    def keys_since(self, count):
        return " ".join(self.pressed[count:])


def main():
    solver, speech_file, whole_file, voices_file, window, orca = sys.argv[1:7]
    orca = int(orca.split(".")[0])
    speech = Speech(speech_file)
    # Started after the game: it must find the game all the same.
    game = Game()
    review = Review(speech, window, game, orca)
    if not speech.lines()[0].startswith(ORCA_ON):
        raise Failure(f"Orca's first words were {speech.lines()[0]!r}, not «{ORCA_ON}.»: it is not in Russian")

    # Orca reads the active window as it starts, or once the window is activated.
    subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True)
    speech.hear("the main window's title", lambda lines: said(lines, MAIN_TITLE.rstrip(".")))
    # Orca 48 reads the window before its listeners reach the game's bridge: the game's events of a key
    # pressed at once are lost on the way (its debug log shows none), though the key is echoed.
    time.sleep(1)
    speech.mark()

    def deal():
        """F2, and the deal heard: the board's name, or its first row when the board held the focus; then the
        review's line must be one of the new deal's rows (Orca keeps the review it built until the focus
        moves)."""
        start = game.board()
        speech.mark()
        key(window, "F2")
        try:
            wait_until("the deal", 30, lambda: game.board() != start)
            rows = [line.replace(".", "Пусто") for line in game.board().split(" / ")]
            # The first row read: in one utterance, or a cell an utterance (Orca 43), each cell with its place
            # after it (Orca 48).
            first = rows[0].split()

            def first_row(lines):
                words = [spoken(line) for line in lines]
                return rows[0] in words or first == [word for word in words if word in first][-4:]

            speech.hear("the new board", lambda lines: said(lines, os.environ["BOARD_NAME"]) or first_row(lines))
        except Failure as failure:
            raise Failure(f"{failure}; the board {'was dealt' if game.board() != start else 'is as it was'}") from None
        review.press(LINE, f"a row of the new deal {game.board()} (from {start})", rows)
        return game.board()

    dealt = deal()
    print(f"orca: dealt {dealt}")
    presses = solution(solver, dealt)
    clicks = 0

    def move(cell, by_keys=False, last=False):
        nonlocal clicks
        tile = game.cells()[cell].get_name()
        to = game.blank_cell()
        if by_keys:
            review.point_at(cell)
        speech.mark()
        whole_seen = len(Speech(whole_file).lines())
        if by_keys:
            review.click()
        elif not game.press_cell(cell):
            raise Failure(f"the press on tile {tile} failed")
        clicks += 1
        if last:
            # The tile, its place, the count and the question, each spoken to its end (Orca says a sentence
            # an utterance): the prompt's button taking the focus must cut none of them.
            parts = (f"{tile}, {place(to)}", *win_prompt(clicks))
            try:
                heard = speech.hear(f"the winning move and the question: {parts}", lambda lines: said(lines, *parts))
            except Failure as failure:
                count = re.search(re.escape(win_prompt("%1")[0]).replace("%1", r"(\d+)"), " ".join(speech.new()))
                extra = int(count[1]) - clicks if count else 0
                # Orca 43, finding the pointer slow after its own click, presses the cell as well; where that
                # click reached the game first, the press counts once more. Not mended yet: allowed there
                # alone, one a press of its key at most, and printed.
                if extra and (orca not in CLICKS_THE_MOUSE or not 0 < extra <= review.pressed.count(CLICK)):
                    raise Failure(f"the win prompt counts {count[1]} clicks, the player made {clicks}") from None
                if extra:
                    review.counted_twice, clicks = extra, clicks + extra
                    parts = (f"{tile}, {place(to)}", *win_prompt(clicks))
                if extra and said(speech.new(), *parts):
                    heard = speech.hear(f"the winning move and the question: {parts}",
                                        lambda lines: said(lines, *parts))
                else:
                    # Orca 43 stops speaking when it hears of its own click's press, which may reach it after
                    # the prompt has come, cutting the prompt's reading and the winning move's words alike: a
                    # player who heard that cut re-reads the prompt (KP_8, then KP_7 for the line above), which
                    # asks the question with the count. The tile and its place are said where the focus comes
                    # back.
                    if orca not in CLICKS_THE_MOUSE or game.window("alert") is None:
                        raise failure
                    review.cut.append(f"the win ({tile})")
                    speech.mark()
                    whole_seen = len(Speech(whole_file).lines())
                    key_here(LINE)
                    key_here(LINE_ABOVE)
                    parts = win_prompt(clicks)
                    heard = speech.hear(f"the prompt re-read by {LINE} and {LINE_ABOVE}: {parts}",
                                        lambda lines: said(lines, *parts))
            whole = Speech(whole_file)
            whole.seen = whole_seen
            try:
                spoken_whole = whole.hear("the win to its end", lambda lines: said(lines, *parts), seconds=15)
            except Failure:
                raise Failure(f"the win was cut: heard {heard!r}, spoken to the end {whole.new()!r}") from None
            print(f"orca: the win, spoken to the end: {spoken_whole!r}")
        else:

            def tile_and_place(lines):
                return any(spoken(line) == tile or line.startswith(f"{tile}, ") for line in lines) and said(
                    lines, place(to)
                )

            if by_keys:
                # Orca 43 cuts what it says when it hears of its own late click's press, which may come after
                # the move's words: once the move is made and Orca quiet, a player who heard it cut re-reads
                # the cell, as the docs say (Insert+KP_5), and must hear it whole then.
                wait_until(f"tile {tile} on cell {to}", 30, lambda: game.cells()[to].get_name() == tile)
                seen = speech.seen
                speech.mark()
                speech.seen, heard = seen, speech.lines()[seen : len(speech.lines())]
                if tile_and_place(heard):
                    speech.seen += len(heard)
                else:
                    review.cut.append(tile)
                    speech.mark()
                    review.send(REREAD)
                    heard = speech.hear(f"tile {tile} and {place(to)}, re-read by {REREAD}", tile_and_place)
            else:
                heard = speech.hear(f"tile {tile} and {place(to)}", tile_and_place)
        if said(heard, REFUSED):
            raise Failure(f"the move of tile {tile} was said to be refused: {heard!r}")
        if game.cells()[to].get_name() != tile:
            raise Failure(f"tile {tile} is not on cell {to} after its move: {game.board()}")
        return heard

    # A legal tile, found and clicked with Orca's keys: Orca names it and where it now stands.
    first = move(presses.pop(0), by_keys=True)
    print(f"orca: a move by the keys {review.keys_since(0)}: {first!r}")

    # A refused tile, by the keys too: the one phrase, and the board as it was.
    blank = game.blank_cell()
    far = [cell for cell in range(16) if cell != blank and not neighbours(cell, blank)]
    before = game.board()
    pressed = len(review.pressed)
    review.point_at(far[0])
    # Twice in a row, the same key on the same tile: each a click of its own, each counted once (the win
    # prompt's count says it), though Orca 43 also clicks the mouse there for each.
    for _ in range(2):
        speech.mark()
        review.click()
        clicks += 1
        try:
            heard = speech.hear("that the tile cannot move", lambda lines: said(lines, REFUSED), seconds=15)
        except Failure:
            # Orca 43 stops speaking when it hears of its click's mouse press, which the registry may bring
            # after the refusal has been said: a player who heard nothing of a tile clicks it again. Only
            # once, and only when nothing was said of a tile or a place and the board is as it was.
            if review.refusals_cut or game.board() != before or not only_refusal([REFUSED, *speech.new()]):
                raise
            review.refusals_cut += 1
            speech.mark()
            review.click()
            clicks += 1
            heard = speech.hear("that the tile cannot move, clicked again", lambda lines: said(lines, REFUSED))
        if not only_refusal(heard) or game.board() != before:
            raise Failure(f"a refusal said {heard!r} and left {game.board()} from {before}")
    print(f"orca: two refusals by the keys {review.keys_since(pressed)}: {heard!r}")

    # Down the refused tile's column and back up, by the keys for the cell below and above.
    pressed = len(review.pressed)
    down = far[0] // 4 < 3
    review.column_step(review.column_step(far[0], down), not down)
    print(f"orca: a column by the keys {review.keys_since(pressed)}")

    # The blank: nothing at all. What comes before the next refusal's phrase is what the blank said.
    speech.mark()
    if not game.press_cell(blank):
        raise Failure("the press on the blank failed")
    if not game.press_cell(far[-1]):
        raise Failure("the second refused press failed as a press")
    clicks += 1
    heard = speech.hear("the second refusal", lambda lines: said(lines, REFUSED))
    if not only_refusal(heard):
        raise Failure(f"the blank and a refusal said {heard!r}")
    print("orca: the blank: silence, then the refusal again")

    # The rest of the game, every move heard, with the machine kept busy beside it when asked; the winning
    # one made with the keys.
    started = time.monotonic()
    with Load(os.environ.get("DIVAVADI_ORCA_LOAD", "0") == "1") as load:
        for cell in presses[:-1]:
            move(cell)
        pressed = len(review.pressed)
        move(presses[-1], by_keys=True, last=True)
    print(f"orca: {load}")
    print(
        f"orca: {len(presses) + 1} moves heard one by one, {time.monotonic() - started:.1f} s, the last by the keys"
        f" {review.keys_since(pressed)}; the win in {clicks} clicks, {len(review.pressed)} of Orca's keys in all;"
        f" moves by the keys cut by Orca and re-read: {review.cut or 'none'}; refusals cut and clicked again:"
        f" {review.refusals_cut}; counted twice: {review.counted_twice}"
    )

    alert = wait_until("the win prompt", 30, lambda: game.window("alert"))
    if not game.board().startswith("1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 ."):
        raise Failure(f"the board is not solved: {game.board()}")
    if not game.button(alert, "No") or not game.button(alert, "No").do_action(0):
        raise Failure("the prompt's No could not be pressed")
    wait_until("the prompt to close", 30, lambda: game.window("alert") is None)

    # Two deals in a row, the first with the focus on the winning cell, the second with it on the board:
    # each read as dealt.
    for _ in range(2):
        print(f"orca: dealt again {deal()}")

    # About, opened by its menu command's action (its access key Alt+П wants a Russian layout this X server
    # has not): every text said; closed by Return on its OK, as a player closes it, the focus on the board.
    speech.mark()
    voices_before_about = len(Speech(voices_file).lines())
    command = game.menu_command("О Программе")
    if command is None or not act(command):
        raise Failure("the menu command О Программе could not be run")
    about = wait_until("the About window", 30, lambda: game.window("dialog", ABOUT_TITLE))
    # Its texts, as the window gives them to a reader: its description, a line a text.
    about_texts = [line for line in about.get_description().split("\n") if line]
    heard = speech.hear(f"About's texts {about_texts}", lambda lines: said(lines, *about_texts))
    print(f"orca: About said {len(about_texts)} texts: {heard!r}")
    speech.mark()
    key_here("Return")
    names = [node.get_name() for node in game.cells()]
    rows = [" ".join(names[row * 4 : row * 4 + 4]) for row in range(4)]
    heard = speech.hear(
        "the board once About has closed (not the window's title alone)",
        lambda lines: said(lines, os.environ["BOARD_NAME"]) or any(spoken(line) in rows + names for line in lines),
    )
    print(f"orca: About closed, the board said: {heard!r}")

    # Everything up to About was handed to the synthesizer as Russian: espeak-ng would be given -v ru. About's
    # texts are not, on Orca 43 (it takes another voice for them): printed, not yet required.
    voices = Speech(voices_file).lines()
    other = [line for line in voices[:voices_before_about] if not line.startswith("ru ru ")]
    if other:
        raise Failure(f"{len(other)} of {len(voices)} utterances were not in Russian: {other[:5]!r}")
    about_voices = [line for line in voices[voices_before_about:] if not line.startswith("ru ru ")]
    print(
        f"orca: all {voices_before_about} utterances up to About given to the synthesizer as language ru, voice ru;"
        f" of About's and after, not so: {about_voices or 'none'}"
    )


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
