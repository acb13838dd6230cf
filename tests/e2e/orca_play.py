"""Plays the first deal by ear: Orca is running in Russian and speaks into a file; every press is followed by
what Orca says of it. Usage: orca_play.py SOLVER SPEECH_FILE WHOLE_FILE VOICES_FILE MAIN_WINDOW_ID
(WHOLE_FILE: what was spoken to its end; VOICES_FILE: "LANGUAGE VOICE TEXT" an utterance)"""

import re
import subprocess
import sys
import time

from atspi_game import MAIN_TITLE, Failure, Game, neighbours, place, solution, wait_until, win_prompt

REFUSED = "Эту фишку нельзя сдвинуть"
# «Screen reader on.», the first thing Orca says, in its Russian.
ORCA_ON = "Чтение с экрана включено"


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
    («уведомление», an utterance of its own in Orca 48)."""
    return sum(REFUSED in line for line in lines) == 1 and not any(
        re.search(r"\d", line) for line in lines if REFUSED not in line
    )


def said(lines, *parts):
    return all(any(part in line for line in lines) for part in parts)


def key(window, name):
    subprocess.run(["xdotool", "windowactivate", "--sync", window, "key", name], check=True)


def main():
    solver, speech_file, whole_file, voices_file, window = sys.argv[1:6]
    speech = Speech(speech_file)
    # Started after the game: it must find the game all the same.
    game = Game()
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

    def move(cell, last=False):
        nonlocal clicks
        tile = game.cells()[cell].get_name()
        to = game.blank_cell()
        speech.mark()
        whole_seen = len(Speech(whole_file).lines())
        if not game.press_cell(cell):
            raise Failure(f"the press on tile {tile} failed")
        clicks += 1
        if last:
            # The tile, its place, the count and the question, each spoken to its end (Orca says a sentence
            # an utterance): the prompt's button taking the focus must cut none of them.
            parts = (f"{tile}, {place(to)}", *win_prompt(clicks))
            heard = speech.hear(f"the winning move and the question: {parts}", lambda lines: said(lines, *parts))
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

    # A legal tile: Orca names it and where it now stands.
    first = move(presses.pop(0))
    print(f"orca: a move: {first!r}")

    # A refused tile: the one phrase, and the board as it was.
    blank = game.blank_cell()
    far = [cell for cell in range(16) if cell != blank and not neighbours(cell, blank)]
    before = game.board()
    speech.mark()
    if not game.press_cell(far[0]):
        raise Failure("the refused press failed as a press")
    clicks += 1
    heard = speech.hear("that the tile cannot move", lambda lines: said(lines, REFUSED))
    if not only_refusal(heard) or game.board() != before:
        raise Failure(f"a refusal said {heard!r} and left {game.board()} from {before}")
    print(f"orca: a refusal: {heard!r}")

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

    # The rest of the game, every move heard.
    started = time.monotonic()
    for index, cell in enumerate(presses):
        move(cell, last=index == len(presses) - 1)
    print(f"orca: {len(presses) + 1} moves heard one by one, {time.monotonic() - started:.1f} s, then the win in {clicks} clicks")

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
