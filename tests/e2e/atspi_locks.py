"""Every lock of the real game, seen and held through AT-SPI: while the help runs, its box is up, the colour
chooser is open or the win prompt asks, the tiles say they cannot be pressed and refuse a press, and no
action of a window the lock covers has an effect: not the menu bar's Игра and Помощь (ShowMenu), not the
About window's OK. Usage: atspi_locks.py SOLVER MAIN_WINDOW_ID"""

import os
import subprocess
import sys
import time

from atspi_game import (
    ABOUT_TITLE,
    COLOR_TITLE,
    HELP_TITLE,
    JOKE_TITLE,
    PROMPT_NO,
    PROMPT_TITLE,
    Failure,
    Game,
    act,
    action_names,
    neighbours,
    pressable,
    solution,
    wait_until,
)

problems = []


def check(condition, problem):
    if not condition:
        problems.append(problem)
        print(f"problem: {problem}", file=sys.stderr)


def key(name):
    # By press_keys: xdotool's key would hold Alt with an F-key on Debian testing's keymap.
    subprocess.run([os.environ["PRESS_KEYS"], name], check=True)


def about_window(game):
    return game.window("dialog", ABOUT_TITLE)


def open_about(game):
    if not act(game.menu_command("О Программе")):
        raise Failure("the About command could not be pressed")
    return wait_until("the About window", 5, lambda: about_window(game))


def check_locked(game, state, about_blocked):
    """The checks of one locked state; the About window is open, and stays open where a box blocks it. With
    about_blocked None its OK is not looked at (help_running_about_ok reads it while the help is sure to run)."""
    cells = game.cells()
    check(not any(pressable(cell) for cell in cells), f"{state}: a cell says it can be pressed")
    check(all(not action_names(cell) for cell in cells), f"{state}: a cell offers an action")
    before = game.board()
    blank = game.blank_cell()
    # The tile next to the blank would move, the far one would beep: neither may happen.
    near = next(cell for cell in range(16) if neighbours(cell, blank))
    far = next(cell for cell in range(16) if cell != blank and not neighbours(cell, blank))
    check(not game.press_cell(near), f"{state}: a press on a tile next to the blank reported success")
    check(not game.press_cell(far), f"{state}: a press on a far tile reported success")
    check(game.board() == before, f"{state}: a press moved a tile: {before} became {game.board()}")

    for name in ("Игра", "Помощь"):
        item = game.menu_bar_item(name)
        check(not action_names(item), f"{state}: {name} offers {action_names(item)}")
        check(not act(item), f"{state}: ShowMenu on {name} reported success")
        check(not game.menu_open(name), f"{state}: ShowMenu on {name} opened its menu")

    about = about_window(game)
    if about is None:
        check(False, f"{state}: the About window is no longer open")
        return
    if about_blocked is None:
        return
    ok = game.button(about, "OK")
    if about_blocked:
        check(not act(ok), f"{state}: the About window's OK reported success behind the box")
        # The OK press is an animated click, a tenth of a second long: had it gone through, it is over now.
        time.sleep(0.3)
        check(about_window(game) is not None, f"{state}: the About window's OK hid it behind the box")
    else:
        check("Press" in action_names(ok), f"{state}: the About window's OK offers {action_names(ok)}")


def help_running_about_ok(game, window, attempts=5):
    """Starts the help and reads the About window's OK actions while it runs: nothing blocks the About window
    then, so its OK goes on working, as with the mouse. The sequence ends on its own timer after about 3.5 s
    and its box does block the About window; a reading counts only when the help-wait window still shows
    after it, and on a machine so busy that it no longer did, the box is answered and the help run again."""
    for _ in range(attempts):
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True)
        key("F1")
        wait_until("the help-wait window", 5, lambda: game.window("dialog", HELP_TITLE))
        names = action_names(game.button(about_window(game), "OK"))
        if game.window("dialog", HELP_TITLE) is not None:
            return names
        answer_help_box(game)
    raise Failure(f"the help ended before the About window's OK was read, {attempts} times")


def answer_help_box(game):
    box = wait_until("the help's box", 10, lambda: game.window("alert", JOKE_TITLE))
    check(act(game.button(box, "OK")), "the help's box could not be answered")
    wait_until("the help's box to close", 5, lambda: game.window("alert", JOKE_TITLE) is None)
    wait_until("the lock to go after the help", 5, lambda: all(pressable(cell) for cell in game.cells()))


def check_free(game, state):
    check(all(pressable(cell) for cell in game.cells()), f"{state}: a cell says it cannot be pressed")
    item = game.menu_bar_item("Игра")
    check(act(item), f"{state}: ShowMenu on Игра failed")
    wait_until(f"{state}: the menu Игра to open", 5, lambda: game.menu_open("Игра"))
    check(act(item), f"{state}: ShowMenu on Игра did not close it")
    wait_until(f"{state}: the menu Игра to close", 5, lambda: not game.menu_open("Игра"))


def main():
    solver, window = sys.argv[1:3]
    game = Game()
    check_free(game, "at start")
    open_about(game)

    # The help: F1 starts the sequence; the main window is locked, the About window is not. The main window's
    # locks are the same under the help's box, so a check that outlasts the sequence still holds.
    ok_actions = help_running_about_ok(game, window)
    check("Press" in ok_actions, f"help running: the About window's OK offers {ok_actions}")
    check_locked(game, "help running", about_blocked=None)
    wait_until("the help's box", 10, lambda: game.window("alert", JOKE_TITLE))
    check_locked(game, "help's box", about_blocked=True)
    answer_help_box(game)
    check_free(game, "after the help")

    # The colour chooser, by its key.
    subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True)
    key("F3")
    wait_until("the colour chooser", 5, lambda: game.window("dialog", COLOR_TITLE))
    check_locked(game, "colour chooser", about_blocked=True)
    key("Escape")
    wait_until("the colour chooser to close", 5, lambda: game.window("dialog", COLOR_TITLE) is None)
    wait_until("the lock to go after the chooser", 5, lambda: all(pressable(cell) for cell in game.cells()))
    check_free(game, "after the colour chooser")

    # The win prompt, after the game is played to the win.
    for cell in solution(solver, game.board()):
        if not game.press_cell(cell):
            raise Failure(f"a winning move on cell {cell} failed")
    prompt = wait_until("the win prompt", 5, lambda: game.window("alert", PROMPT_TITLE))
    check_locked(game, "win prompt", about_blocked=True)
    check(act(game.button(prompt, PROMPT_NO)), "the prompt's No could not be pressed")
    wait_until("the prompt to close", 5, lambda: game.window("alert", PROMPT_TITLE) is None)
    wait_until("the lock to go after the prompt", 5, lambda: all(pressable(cell) for cell in game.cells()))
    check_free(game, "after the prompt")

    # Free again, the About window's OK hides it.
    check(act(game.button(about_window(game), "OK")), "the About window's OK failed with no box up")
    wait_until("the About window to hide", 5, lambda: about_window(game) is None)

    if problems:
        raise Failure(f"{len(problems)} problems")
    print("atspi locks: help running, help's box, colour chooser, win prompt: every cell refused, no menu opened, "
          "About's OK refused behind each box")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
