"""The game as a screen reader's client reaches it: through AT-SPI only, with nothing cached."""

import os
import subprocess
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# The windows' titles, the win prompt and the spoken texts, as tests/harness/x-session.sh exports them from the
# facts the build prints from the game's own code (tests/harness/print_facts.cpp).
MAIN_TITLE = os.environ["MAIN_TITLE"]
HELP_TITLE = os.environ["HELP_TITLE"]
ABOUT_TITLE = os.environ["ABOUT_TITLE"]
JOKE_TITLE = os.environ["JOKE_TITLE"]
PROMPT_TITLE = os.environ["PROMPT_TITLE"]
COLOR_TITLE = os.environ["COLOR_TITLE"]


def win_prompt(clicks):
    """The play-again question's sentences for a win in `clicks`, without their closing marks."""
    return [sentence.strip(" .?") for sentence in os.environ["WIN_PROMPT"].replace("%1", str(clicks)).split(". ")]

BLANK = os.environ["BLANK_NAME"]
BOARD_NAME = os.environ["BOARD_NAME"]
TILE_REFUSED = os.environ["TILE_REFUSED"]
# The prompt's buttons by their accessible names, without the & before the access key.
PROMPT_YES = os.environ["PROMPT_YES"].replace("&", "")
PROMPT_NO = os.environ["PROMPT_NO"].replace("&", "")
SIDE = int(os.environ["BOARD_SIDE"])


class Failure(Exception):
    pass


# As tests/harness/patience.sh stretches the scripts' waits: `seconds` is what a quiet machine needs, give or take.
WAIT_PATIENCE = int(os.environ["WAIT_PATIENCE"])
# libatspi gives up on a call after 0.8 s and reports an error, which reads as a refused press: a busy machine
# can take longer to answer one, so each call (and an application's start-up, 15 s) is stretched the same way.
Atspi.set_timeout(800 * WAIT_PATIENCE, 15000 * WAIT_PATIENCE)


def wait_until(what, seconds, probe):
    """The first true value `probe` returns, polling until the deadline; a failure naming `what` after it."""
    seconds *= WAIT_PATIENCE
    deadline = time.monotonic() + seconds
    while True:
        try:
            value = probe()
        except GLib.Error:
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"{what} within {seconds} s")
        time.sleep(0.02)


def children(node):
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            yield child


def find(node, test):
    """The first node under `node`, itself included, that passes `test`, depth first."""
    if test(node):
        return node
    for child in children(node):
        found = find(child, test)
        if found is not None:
            return found
    return None


def role(node):
    return node.get_role_name()


def has_state(node, state):
    return node.get_state_set().contains(state)


def showing(node):
    return has_state(node, Atspi.StateType.SHOWING)


def pressable(node):
    return has_state(node, Atspi.StateType.SENSITIVE) and has_state(node, Atspi.StateType.ENABLED)


def act(node, action=0):
    """Runs an action; False when the object refuses it, as AT-SPI reports a refusal or an error."""
    try:
        return bool(node.do_action(action))
    except GLib.Error:
        return False


def action_names(node):
    return [node.get_action_name(i) for i in range(node.get_n_actions())]


class Game:
    """The running game's accessible tree."""

    def __init__(self, seconds=10):
        def application():
            desktop = Atspi.get_desktop(0)
            for app in children(desktop):
                if app.get_name() == "Divavadi":
                    return app
            return None

        self.app = wait_until("the game on the accessibility bus", seconds, application)
        # Every read goes to the game: a cached name or state would be one from before the last press.
        self.app.set_cache_mask(Atspi.Cache.NONE)
        self.frame = wait_until("the main window", seconds, lambda: self.window("frame", MAIN_TITLE))
        self.table = find(self.frame, lambda node: role(node) == "table")
        if self.table is None:
            raise Failure("the main window holds no table")

    def window(self, kind, name=None):
        """A showing top-level window of the game of that role (and name)."""
        for window in children(self.app):
            if role(window) == kind and (name is None or window.get_name() == name) and showing(window):
                return window
        return None

    def windows(self):
        return [(role(window), window.get_name()) for window in children(self.app) if showing(window)]

    def cells(self):
        return list(children(self.table))

    def board(self):
        """The board read cell by cell, in the board text's form: '5 7 8 15 / 13 2 3 6 / ...'."""
        names = ["." if cell.get_name() == BLANK else cell.get_name() for cell in self.cells()]
        return " / ".join(" ".join(names[row * SIDE : row * SIDE + SIDE]) for row in range(SIDE))

    def cell_of(self, tile):
        return [cell.get_name() for cell in self.cells()].index(str(tile))

    def blank_cell(self):
        return [cell.get_name() for cell in self.cells()].index(BLANK)

    def press_cell(self, cell):
        return act(self.cells()[cell])

    def menu_bar_item(self, name):
        bar = find(self.frame, lambda node: role(node) == "menu bar")
        return find(bar, lambda node: role(node) == "menu item" and node.get_name() == name)

    def menu_open(self, name):
        menu = self.menu_bar_item(name).get_child_at_index(0)
        return menu is not None and showing(menu)

    def menu_command(self, name):
        return find(self.frame, lambda node: role(node) == "menu item" and node.get_name() == name)

    def button(self, window, name):
        # By the role itself: at-spi2-core 2.56 names it "button", earlier ones "push button".
        return find(window, lambda node: node.get_role() == Atspi.Role.PUSH_BUTTON and node.get_name() == name)


def solution(solver, board):
    """The cells to press, in order, that solve `board`."""
    out = subprocess.run([solver, *board.split()], check=True, capture_output=True, text=True).stdout
    return [int(line) for line in out.split()]


def neighbours(a, b):
    return abs(a // SIDE - b // SIDE) + abs(a % SIDE - b % SIDE) == 1


def place(cell):
    return os.environ["CELL_PLACE"].replace("%1", str(cell // SIDE + 1)).replace("%2", str(cell % SIDE + 1))
