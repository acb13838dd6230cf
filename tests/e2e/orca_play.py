"""Plays the first deal by ear: Orca is running in Russian and speaks into a file; every press is followed by
what Orca says of it. The first move, a refusal and the winning move are made with Orca's own keys, as a
player makes them; the rest with AT-SPI presses. Usage: orca_play.py SOLVER SPEECH_FILE WHOLE_FILE
VOICES_FILE MAIN_WINDOW_ID (WHOLE_FILE: what was spoken to its end; VOICES_FILE: "LANGUAGE VOICE TEXT" an
utterance)"""

import re
import subprocess
import sys
import time

from atspi_game import (
    MAIN_TITLE,
    Failure,
    Game,
    children,
    find,
    neighbours,
    place,
    role,
    solution,
    wait_until,
    win_prompt,
)

REFUSED = "Эту фишку нельзя сдвинуть"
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


class Speech:
    """What Orca has said since the last mark, a line an utterance."""

    def __init__(self, path):
        self.path = path
        self.seen = 0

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

    def new(self):
        return self.lines()[self.seen :]

    def hear(self, what, test, seconds=10):
        """The new lines once `test` passes on them; then the mark moves past them."""
        try:
            heard = wait_until(what, seconds, lambda: (lambda lines: lines if test(lines) else None)(self.new()))
        except Failure:
            said_instead = f"it said {self.new()!r}" if self.new() else "it said nothing"
            raise Failure(f"Orca did not say {what}; {said_instead}") from None
        self.seen += len(heard)
        return heard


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
    subprocess.run(["xdotool", "windowactivate", "--sync", window, "key", name], check=True)


class Review:
    """Orca's review cursor moved by its own keys, sent to the X server as a player's key presses; each key
    must be answered with the words it reads, so a key Orca ignores fails where it was pressed."""

    def __init__(self, speech, window, game):
        self.speech, self.window, self.game = speech, window, game
        self.pressed = []

    def press(self, name, what, expected):
        """Presses Orca's key `name`; the line Orca reads for it, one of `expected`."""

        def read(lines):
            return [spoken(line) for line in lines if spoken(line) in expected]

        self.speech.mark()
        key(self.window, name)
        self.pressed.append(name)
        return read(self.speech.hear(f"{what} for its key {name}", read, seconds=5))[-1]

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

    def click(self):
        """The click key, with no words waited for: what the click does is heard after it."""
        key(self.window, CLICK)
        self.pressed.append(CLICK)

    def keys_since(self, count):
        return " ".join(self.pressed[count:])


def main():
    solver, speech_file, whole_file, voices_file, window = sys.argv[1:6]
    speech = Speech(speech_file)
    # Started after the game: it must find the game all the same.
    game = Game()
    review = Review(speech, window, game)
    if not speech.lines()[0].startswith(ORCA_ON):
        raise Failure(f"Orca's first words were {speech.lines()[0]!r}, not «{ORCA_ON}.»: it is not in Russian")

    # Orca reads the active window as it starts, or once the window is activated.
    subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True)
    speech.hear("the main window's title", lambda lines: said(lines, MAIN_TITLE.rstrip(".")))
    # Orca 48 reads the window before its listeners reach the game's bridge: the game's events of a key
    # pressed at once are lost on the way (its debug log shows none), though the key is echoed.
    time.sleep(1)
    speech.mark()

    start = game.board()
    key(window, "F2")
    try:
        speech.hear("the new board", lambda lines: said(lines, "Игровое поле"))
    except Failure as failure:
        raise Failure(f"{failure}; the board {'was dealt' if game.board() != start else 'is as it was'}") from None
    dealt = game.board()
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
                if count and int(count[1]) != clicks:
                    raise Failure(f"the win prompt counts {count[1]} clicks, the player made {clicks}") from None
                raise failure
            whole = Speech(whole_file)
            whole.seen = whole_seen
            try:
                spoken_whole = whole.hear("the win to its end", lambda lines: said(lines, *parts), seconds=5)
            except Failure:
                raise Failure(f"the win was cut: heard {heard!r}, spoken to the end {whole.new()!r}") from None
            print(f"orca: the win, spoken to the end: {spoken_whole!r}")
        else:
            heard = speech.hear(
                f"tile {tile} and {place(to)}",
                lambda lines: any(spoken(line) == tile or line.startswith(f"{tile}, ") for line in lines)
                and said(lines, place(to)),
            )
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
    speech.mark()
    review.click()
    clicks += 1
    heard = speech.hear("that the tile cannot move", lambda lines: said(lines, REFUSED))
    if not only_refusal(heard) or game.board() != before:
        raise Failure(f"a refusal said {heard!r} and left {game.board()} from {before}")
    print(f"orca: a refusal by the keys {review.keys_since(pressed)}: {heard!r}")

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

    # The rest of the game, every move heard; the winning one made with the keys.
    started = time.monotonic()
    for cell in presses[:-1]:
        move(cell)
    pressed = len(review.pressed)
    move(presses[-1], by_keys=True, last=True)
    print(
        f"orca: {len(presses) + 1} moves heard one by one, {time.monotonic() - started:.1f} s, the last by the keys"
        f" {review.keys_since(pressed)}; the win in {clicks} clicks, {len(review.pressed)} of Orca's keys in all"
    )

    alert = wait_until("the win prompt", 5, lambda: game.window("alert"))
    if not game.board().startswith("1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 ."):
        raise Failure(f"the board is not solved: {game.board()}")
    if not game.button(alert, "No") or not game.button(alert, "No").do_action(0):
        raise Failure("the prompt's No could not be pressed")
    wait_until("the prompt to close", 5, lambda: game.window("alert") is None)

    # Everything was handed to the synthesizer as Russian: espeak-ng would be given -v ru.
    voices = Speech(voices_file).lines()
    other = [line for line in voices if not line.startswith("ru ru ")]
    if other:
        raise Failure(f"{len(other)} of {len(voices)} utterances were not in Russian: {other[:5]!r}")
    print(f"orca: all {len(voices)} utterances given to the synthesizer as language ru, voice ru")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
