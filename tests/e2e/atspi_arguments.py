"""Nonsense from any AT-SPI client, in every state of the real game: each table, cell, action, component,
selection and text call of every object it shows, with the indices and offsets -1, the bound, the bound + 1,
INT_MAX and INT_MIN. An error or an empty answer is fine; the game must live through each call and play on.
Then the same objects sent raw D-Bus messages (atspi_messages.py), the registry's news forged, and the
registry restarted. Usage: atspi_arguments.py SOLVER MAIN_WINDOW_ID GAME_PID"""

import os
import subprocess
import sys
import time
import warnings

from atspi_game import ABOUT_TITLE, COLOR_TITLE, JOKE_TITLE, PROMPT_NO, Atspi, Failure, Game, GLib, act, children, neighbours, pressable, solution, wait_until
from atspi_messages import Messenger, registry_news, introspect_with_tools, probe_object, registry_restart

# The names every libatspi since 2.46 has, deprecated on the newer ones.
warnings.simplefilter("ignore", DeprecationWarning)
INT_MAX = 2**31 - 1
INT_MIN = -(2**31)
SCREEN = Atspi.CoordType.SCREEN
CHARACTER = Atspi.TextBoundaryType.CHAR


def nonsense(bound):
    return (-1, bound, bound + 1, INT_MAX, INT_MIN)


def pairs(first_bound, second_bound):
    """Both out of range, each alone out of range with the other at 0, and the extremes together."""
    for first in nonsense(first_bound):
        yield first, 0
        yield 0, first
    for second in nonsense(second_bound):
        yield 0, second
        yield second, second
    yield INT_MAX, INT_MIN
    yield INT_MIN, INT_MAX


def table_calls(node):
    rows, columns, count = Atspi.Table.get_n_rows(node), Atspi.Table.get_n_columns(node), node.get_child_count()
    for row, column in pairs(rows, columns):
        yield f"getAccessibleAt({row}, {column})", lambda r=row, c=column: Atspi.Table.get_accessible_at(node, r, c)
        yield f"getIndexAt({row}, {column})", lambda r=row, c=column: Atspi.Table.get_index_at(node, r, c)
        yield f"getRowExtentAt({row}, {column})", lambda r=row, c=column: Atspi.Table.get_row_extent_at(node, r, c)
        yield f"getColumnExtentAt({row}, {column})", lambda r=row, c=column: Atspi.Table.get_column_extent_at(node, r, c)
        yield f"isSelected({row}, {column})", lambda r=row, c=column: Atspi.Table.is_selected(node, r, c)
    for index in nonsense(count):
        yield f"getRowAtIndex({index})", lambda i=index: Atspi.Table.get_row_at_index(node, i)
        yield f"getColumnAtIndex({index})", lambda i=index: Atspi.Table.get_column_at_index(node, i)
        yield f"getRowColumnExtentsAtIndex({index})", lambda i=index: Atspi.Table.get_row_column_extents_at_index(node, i)
    for row in nonsense(rows):
        for name in ("get_row_description", "get_row_header", "is_row_selected", "add_row_selection",
                     "remove_row_selection"):
            yield f"{name}({row})", lambda n=name, r=row: getattr(Atspi.Table, n)(node, r)
    for column in nonsense(columns):
        for name in ("get_column_description", "get_column_header", "is_column_selected",
                     "add_column_selection", "remove_column_selection"):
            yield f"{name}({column})", lambda n=name, c=column: getattr(Atspi.Table, n)(node, c)


def action_calls(node):
    for index in nonsense(Atspi.Action.get_n_actions(node)):
        for name in ("get_action_name", "get_action_description", "get_localized_name", "get_key_binding",
                     "do_action"):
            yield f"{name}({index})", lambda n=name, i=index: getattr(Atspi.Action, n)(node, i)


def component_calls(node):
    for x, y in pairs(0, 0):
        yield f"getAccessibleAtPoint({x}, {y})", lambda a=x, b=y: Atspi.Component.get_accessible_at_point(node, a, b, SCREEN)
        yield f"contains({x}, {y})", lambda a=x, b=y: Atspi.Component.contains(node, a, b, SCREEN)


def selection_calls(node):
    for index in nonsense(Atspi.Selection.get_n_selected_children(node)):
        for name in ("get_selected_child", "is_child_selected", "select_child", "deselect_child",
                     "deselect_selected_child"):
            yield f"{name}({index})", lambda n=name, i=index: getattr(Atspi.Selection, n)(node, i)


def text_calls(node):
    count = Atspi.Text.get_character_count(node)
    for offset in nonsense(count):
        yield f"getCharacterAtOffset({offset})", lambda o=offset: Atspi.Text.get_character_at_offset(node, o)
        yield f"getStringAtOffset({offset})", lambda o=offset: Atspi.Text.get_string_at_offset(node, o, Atspi.TextGranularity.WORD)
        yield f"getTextAtOffset({offset})", lambda o=offset: Atspi.Text.get_text_at_offset(node, o, Atspi.TextBoundaryType.WORD_START)
        yield f"getTextBeforeOffset({offset})", lambda o=offset: Atspi.Text.get_text_before_offset(node, o, CHARACTER)
        yield f"getTextAfterOffset({offset})", lambda o=offset: Atspi.Text.get_text_after_offset(node, o, CHARACTER)
        yield f"getCharacterExtents({offset})", lambda o=offset: Atspi.Text.get_character_extents(node, o, SCREEN)
        yield f"getAttributeRun({offset})", lambda o=offset: Atspi.Text.get_attribute_run(node, o, True)
        yield f"getSelection({offset})", lambda o=offset: Atspi.Text.get_selection(node, o)
        yield f"removeSelection({offset})", lambda o=offset: Atspi.Text.remove_selection(node, o)
        yield f"setCaretOffset({offset})", lambda o=offset: Atspi.Text.set_caret_offset(node, o)
    for start, end in pairs(count, count):
        yield f"getText({start}, {end})", lambda s=start, e=end: Atspi.Text.get_text(node, s, e)
        yield f"getRangeExtents({start}, {end})", lambda s=start, e=end: Atspi.Text.get_range_extents(node, s, e, SCREEN)
        yield f"addSelection({start}, {end})", lambda s=start, e=end: Atspi.Text.add_selection(node, s, e)
        yield f"setSelection(0, {start}, {end})", lambda s=start, e=end: Atspi.Text.set_selection(node, 0, s, e)


def child_calls(node):
    for index in nonsense(node.get_child_count()):
        yield f"getChildAtIndex({index})", lambda i=index: node.get_child_at_index(i)


CALLS = {
    "Table": table_calls,
    "Action": action_calls,
    "Component": component_calls,
    "Selection": selection_calls,
    "Text": text_calls,
}


class Prober:
    def __init__(self, pid):
        self.pid = pid
        self.calls = 0
        self.objects = 0
        self.messenger = Messenger()
        # The stock tools introspect one object of each role and set of interfaces, in any state.
        self.introspected = set()

    def alive(self):
        try:
            os.kill(self.pid, 0)
        except ProcessLookupError:
            return False
        # A zombie has ended too: the session's shell has not reaped it yet.
        with open(f"/proc/{self.pid}/stat", encoding="ascii") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"

    def probe(self, node, state, path):
        """Every call of every object from `node` down; the first call after which the game is gone fails."""
        try:
            interfaces = node.get_interfaces()
            name = node.get_role_name() + (f" «{node.get_name()}»" if node.get_name() else "")
        except GLib.Error:
            # Gone between the listing and now, such as a menu that closed: nothing to call.
            return
        where = f"{path} / {name}" if path else name
        self.objects += 1
        makers = [child_calls] + [CALLS[i] for i in interfaces if i in CALLS]
        for make in makers:
            try:
                calls = list(make(node))
            except GLib.Error:
                continue
            for label, call in calls:
                try:
                    call()
                except GLib.Error as error:
                    # An error is an answer; no answer at all within the timeout is a game that hangs.
                    if "NoReply" in str(error) or "imeout" in str(error) or "did not receive a reply" in str(error):
                        raise Failure(f"{state}: the game did not answer on {where}: {label}: {error}") from None
                self.calls += 1
                if not self.alive():
                    raise Failure(f"{state}: the game ended on {where}: {label}")
        try:
            probe_object(self.messenger, node.app.bus_name, node.path, f"{state}: {where}")
            kind = (node.get_role_name(), tuple(sorted(interfaces)))
            if kind not in self.introspected:
                self.introspected.add(kind)
                introspect_with_tools(self.messenger, node.app.bus_name, node.path, f"{state}: {where}")
        except Failure:
            if not self.alive():
                raise Failure(f"{state}: the game ended on {where}'s raw messages") from None
            raise
        for child in list(children(node)):
            self.probe(child, state, where)

    def probe_windows(self, game, state, only=None):
        """Every window's objects, or only the window of that name's."""
        probe_object(self.messenger, game.app.app.bus_name, game.app.path, f"{state}: the application")
        for window in list(children(game.app)):
            if only is None or window.get_name() == only:
                self.probe(window, state, "")
        print(f"atspi arguments: {state}: {self.objects} objects, {self.calls} calls and "
              f"{self.messenger.calls} raw messages ({self.messenger.seconds:.1f} s) so far")


def key(window, name):
    subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True)
    # By press_keys: xdotool's key would hold Alt with an F-key on Debian testing's keymap.
    subprocess.run([os.environ["PRESS_KEYS"], name], check=True)


def movable(game):
    blank = game.blank_cell()
    return next(cell for cell in range(16) if neighbours(cell, blank))


def main():
    solver, window, pid = sys.argv[1], sys.argv[2], int(sys.argv[3])
    # A call the game does not answer must not hold the run: two seconds, then it counts as an error.
    Atspi.set_timeout(5000, -1)
    prober = Prober(pid)
    game = Game()

    prober.probe_windows(game, "at start")

    # During a move: the press's events are still on their way when the calls come.
    game.press_cell(movable(game))
    prober.probe(game.table, "during a move", "")

    # During a deal: F2's renaming of every cell meets the calls.
    key(window, "F2")
    prober.probe(game.table, "during a deal", "")

    # Locked by the colour chooser, a window full of Qt's own widgets.
    key(window, "F3")
    wait_until("the colour chooser", 5, lambda: game.window("dialog", COLOR_TITLE))
    prober.probe_windows(game, "colour chooser")
    chooser = game.window("dialog", COLOR_TITLE)
    if chooser is not None:
        subprocess.run([os.environ["PRESS_KEYS"], "Escape"], check=True)
    wait_until("the colour chooser to close", 5, lambda: game.window("dialog", COLOR_TITLE) is None)

    # Locked by the help, then by its box.
    key(window, "F1")
    wait_until("the help-wait window", 5, lambda: game.window("dialog", "Подождите..."))
    prober.probe_windows(game, "help running")
    box = wait_until("the help's box", 10, lambda: game.window("alert", JOKE_TITLE))
    prober.probe_windows(game, "help's box")
    if not game.button(box, "OK").do_action(0):
        raise Failure("the help's box could not be answered")
    wait_until("the lock to go after the help", 5, lambda: all(pressable(cell) for cell in game.cells()))

    # The About window, opened by its command as a screen reader's user would.
    if not act(game.menu_command("О Программе")):
        raise Failure("the About command could not be pressed")
    about = wait_until("the About window", 5, lambda: game.window("dialog", ABOUT_TITLE))
    # The main window is as it was at start.
    prober.probe_windows(game, "About", only=ABOUT_TITLE)
    if not game.button(about, "OK").do_action(0):
        raise Failure("the About window's OK could not be pressed")
    wait_until("the About window to hide", 5, lambda: game.window("dialog", ABOUT_TITLE) is None)

    # Locked by the win prompt, then played on: the game still answers and moves tiles.
    for cell in solution(solver, game.board()):
        if not game.press_cell(cell):
            raise Failure(f"after the calls, a winning move on cell {cell} failed: {game.board()}")
    prompt = wait_until("the win prompt", 5, lambda: game.window("alert", "Confirm"))
    prober.probe_windows(game, "win prompt")
    if not game.button(prompt, PROMPT_NO).do_action(0):
        raise Failure("the prompt's No could not be pressed")
    wait_until("the lock to go after the prompt", 5, lambda: all(pressable(cell) for cell in game.cells()))

    # The registry: its news forged by an ordinary client, then the registry itself killed and restarted.
    name = game.app.app.bus_name
    registry_news(prober.messenger, name, os.environ["XDG_RUNTIME_DIR"])
    registry_restart(prober.messenger, name)
    if not prober.alive():
        raise Failure("the game ended once the registry restarted")
    before = game.board()
    game.press_cell(movable(game))
    if game.board() == before:
        raise Failure(f"after every call, a move left the board as it was: {before}")
    print(f"atspi arguments: the game lived through {prober.calls} calls and {prober.messenger.calls} raw "
          f"messages on {prober.objects} objects, busctl and gdbus introspected {len(prober.introspected)}, "
          f"and plays on")


if __name__ == "__main__":
    started = time.monotonic()
    try:
        main()
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
    print(f"atspi arguments: {time.monotonic() - started:.1f} s")
