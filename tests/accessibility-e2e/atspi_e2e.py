"""The running moviehost-embedded as an assistive technology reads it over AT-SPI, driven with
real key presses (xdotool).

  tree      the movie's objects appear under the player with the names, descriptions, roles and
            states the movie gives; Tab moves the focus host -> movie -> host with focus events;
            typing shows in the first-name field's text, never in the last-name field's.
  keyboard  with the keyboard alone: every control of the host and of the movie is reached with
            Tab and Shift+Tab, both fields take typing, a radio button and a list row are chosen,
            Submit opens the sample box and Return dismisses it.
"""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

MAIN_TITLE = "Flash Sample :: Zarvelle"
HOST_BUTTONS = ["Set values", "Hide TextBoxs", "Show TextBoxs", "Change Alpha"]
# The movie's tab order: the focus manager reads the form in columns.
MOVIE_STOPS = ["First Name Input Field", "Last Name Input Field", "Submit Button",
               "List of Colors", "Single Radio Button", "Mulitple Radio Button"]

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def pump(seconds):
    """Lets the program react and dispatches the AT-SPI events that arrive meanwhile."""
    context = GLib.MainContext.default()
    end = time.time() + seconds
    while time.time() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout


def key(*names):
    for name in names:
        xdotool("key", "--delay", "40", name)
        pump(0.35)


def states(accessible):
    return {pyatspi.stateToString(s) for s in accessible.getState().getStates()}


def find(root, predicate, depth=0):
    if predicate(root):
        return root
    if depth > 20:
        return None
    for i in range(root.childCount):
        child = root.getChildAtIndex(i)
        if child is not None:
            found = find(child, predicate, depth + 1)
            if found is not None:
                return found
    return None


def walk(root, depth=0):
    yield root
    if depth > 20:
        return
    for i in range(root.childCount):
        child = root.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def text_of(accessible):
    text = accessible.queryText()
    return text.getText(0, text.characterCount)


class Focus:
    """Records the names of the objects that report gaining the focus."""

    def __init__(self):
        self.names = []
        pyatspi.Registry.registerEventListener(self.on_event, "object:state-changed:focused")

    def on_event(self, event):
        if event.detail1:
            try:
                self.names.append(event.source.name)
            except Exception:
                pass

    def last(self):
        return self.names[-1] if self.names else None


def start(program):
    folder = tempfile.mkdtemp()
    process = subprocess.Popen([program], cwd=folder)
    desktop = pyatspi.Registry.getDesktop(0)
    app = None
    end = time.time() + 30
    while time.time() < end and app is None:
        for i in range(desktop.childCount):
            candidate = desktop.getChildAtIndex(i)
            if candidate is not None and candidate.name == os.path.basename(program):
                if find(candidate, lambda a: a.name == "Movie" and a.childCount > 0):
                    app = candidate
        pump(0.3)
    if app is None:
        process.kill()
        sys.exit("the program's accessible tree with the movie never showed")
    window = ""
    end = time.time() + 20
    while time.time() < end and not window:
        for candidate in xdotool("search", "--onlyvisible", "--pid", str(process.pid)).split():
            if xdotool("getwindowname", candidate).strip() == MAIN_TITLE:
                window = candidate
        pump(0.2)
    if not window:
        process.kill()
        sys.exit("the main window never showed")
    xdotool("windowfocus", "--sync", window)
    pump(1.5)
    return process, app


def check_tree(app, focus):
    movie = find(app, lambda a: a.name == "Movie")
    check(movie.getRoleName() == "filler", "the player is the movie's container")
    by_name = {a.name: a for a in walk(movie) if a is not movie}
    expected = [
        ("List of Colors", "list", "Please pick your favorite color.", {"focusable"}, set()),
        ("Single Radio Button", "radio button", "Click this button to select one color.",
         {"focusable", "checked"}, set()),
        ("Mulitple Radio Button", "radio button", "Click this button to select multiple colors.",
         {"focusable"}, {"checked"}),
        ("First Name Input Field", "text", "Please type your first name.",
         {"focusable", "editable"}, set()),
        ("Last Name Input Field", "password text", "Please type your last name.",
         {"focusable"}, set()),
        ("Submit Button", "push button", "Select this button when finished.", {"focusable"},
         set()),
    ]
    for name, role, description, present, absent in expected:
        accessible = by_name.get(name)
        check(accessible is not None, f"{name} is in the tree")
        if accessible is None:
            continue
        check(accessible.getRoleName() == role, f"{name} is a {role} ({accessible.getRoleName()})")
        check(accessible.description == description, f"{name} is described")
        have = states(accessible)
        check(present <= have and not (absent & have), f"{name} states {sorted(have)}")
    rows = [a for a in walk(by_name.get("List of Colors", movie)) if a.getRoleName() == "list item"]
    check([r.name for r in rows] == ["Green", "Blue", "Brown", "Red", "Orange", "Purple"],
          "the list's rows are its colours")
    check(all("selectable" in states(r) for r in rows), "the rows are selectable")
    submit = by_name.get("Submit Button")
    if submit is not None:
        action = submit.queryAction()
        check(action.nActions == 1, "Submit has a default action")
    silent = {"Please enter your name", "First Name:", "Last Name:", "Please choose an item:",
              "Object with current focus:"}
    check(not (silent & set(by_name)), "silent objects stay out of the tree")

    # Tab from the host's last button enters the movie; past the movie's last stop it leaves.
    key("Tab", "Tab", "Tab")
    check(focus.last() == "Change Alpha", f"three Tabs reach Change Alpha ({focus.last()})")
    key("Tab")
    check(focus.last() == "First Name Input Field",
          f"Tab from the host enters the movie at its first stop ({focus.last()})")
    first = by_name["First Name Input Field"]
    check("focused" in states(first), "the first-name field says it is focused")
    xdotool("type", "--delay", "60", "Ann")
    pump(1.0)
    check(text_of(first) == "Ann", f"typing shows in the first-name field ({text_of(first)!r})")
    key("Tab")
    check(focus.last() == "Last Name Input Field", "Tab moves on to the last-name field")
    xdotool("type", "--delay", "60", "secret")
    pump(1.0)
    last = by_name["Last Name Input Field"]
    check(text_of(last) == "", "the last-name field exposes no characters")
    check(not any("secret" in (a.name + a.description) for a in walk(app)),
          "the typed password appears nowhere in the tree")
    key("Tab", "Tab", "Tab", "Tab", "Tab")
    check(focus.last() == "Set values", f"Tab past the movie's last stop leaves it ({focus.last()})")
    key("shift+Tab")
    check(focus.last() == "Mulitple Radio Button",
          f"Shift+Tab from the host enters the movie at its last stop ({focus.last()})")
    key("shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab")
    check(focus.last() == "Change Alpha", f"Shift+Tab past the first stop leaves ({focus.last()})")
    check("focused" not in states(first), "no movie object stays focused once the host has it")


def check_keyboard(process, app, focus):
    movie = find(app, lambda a: a.name == "Movie")
    by_name = {a.name: a for a in walk(movie) if a is not movie}
    # Every control, forwards and backwards.
    tour = HOST_BUTTONS[1:] + MOVIE_STOPS + HOST_BUTTONS[:1]
    reached = []
    for _ in tour:
        key("Tab")
        reached.append(focus.last())
    check(reached == tour, f"Tab reaches every control: {reached}")
    back = list(reversed(tour[:-1])) + [HOST_BUTTONS[0]]
    reached = []
    for _ in back:
        key("shift+Tab")
        reached.append(focus.last())
    check(reached == back, f"Shift+Tab reaches every control: {reached}")

    # Into the movie: type both fields, choose Multiple Selection and a row, press Submit.
    key("shift+Tab")  # Set values -> the movie's last stop
    key("shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab")
    check(focus.last() == "First Name Input Field", "at the first-name field")
    xdotool("type", "--delay", "60", "Ann")
    key("Tab")
    xdotool("type", "--delay", "60", "Lee")
    pump(0.8)
    check(text_of(by_name["First Name Input Field"]) == "Ann", "the first name was typed")
    key("Tab", "Tab", "Tab")
    check(focus.last() == "Single Radio Button", "at the radio buttons")
    key("Down")
    multiple = by_name["Mulitple Radio Button"]
    check("checked" in states(multiple), "the arrow key chose Multiple Selection")
    check(focus.last() == "Mulitple Radio Button", "the focus went with the choice")
    key("shift+Tab", "shift+Tab")
    check(focus.last() == "List of Colors", "back at the list")
    key("Down", "Down")
    rows = [a for a in walk(by_name["List of Colors"]) if a.getRoleName() == "list item"]
    chosen = [r.name for r in rows if "selected" in states(r)]
    check(chosen == ["Blue"], f"the arrow keys chose a row ({chosen})")
    key("shift+Tab")
    check(focus.last() == "Submit Button", "at Submit")
    key("space")
    box = ""
    end = time.time() + 10
    while time.time() < end and not box:
        for candidate in xdotool("search", "--onlyvisible", "--pid", str(process.pid)).split():
            if xdotool("getwindowname", candidate).strip() == "moviehost-embedded":
                box = candidate
        pump(0.2)
    check(bool(box), "Submit opened the sample box")
    if box:
        xdotool("windowfocus", "--sync", box)
        key("Return")
        pump(1.0)
        still = [c for c in xdotool("search", "--onlyvisible", "--pid", str(process.pid)).split()
                 if xdotool("getwindowname", c).strip() == "moviehost-embedded"]
        check(not still, "Return dismissed the box")


def main():
    mode, program = sys.argv[1], sys.argv[2]
    focus = Focus()
    process, app = start(program)
    try:
        if mode == "tree":
            check_tree(app, focus)
        else:
            check_keyboard(process, app, focus)
    finally:
        process.kill()
        process.wait()
    if failures:
        sys.exit(f"{len(failures)} check(s) failed")


if __name__ == "__main__":
    main()
