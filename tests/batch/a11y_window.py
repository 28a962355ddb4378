"""The batch window through the accessibility bus: what a screen reader
reads of the table (column titles with units, each row's status, a bad
cell's message), of the problems list, and where the keyboard takes it.
Started by a11y_window.sh inside its own X server and AT-SPI registry."""

import os
import subprocess
import sys
import time

import pyatspi

step_name = "start"


def step(text):
    global step_name
    step_name = text
    print("a11y_window: step:", text, flush=True)


def fail(text):
    print(f'a11y_window: FAILED at "{step_name}": {text}', file=sys.stderr, flush=True)
    sys.exit(1)


def wait_for(probe, what, timeout=15.0):
    deadline = time.monotonic() + timeout
    while True:
        try:
            found = probe()
        except Exception:
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            fail(f"timed out waiting for {what}")
        time.sleep(0.1)


def find(root, role, name=None):
    """The first accessible below root with the role (and name), breadth
    first; the cells of tables and the items of lists are not searched, for
    a table of thousands of cells would take a call each."""
    queue = [root]
    while queue:
        acc = queue.pop(0)
        if acc is None:
            continue
        r = acc.getRoleName()
        if r == role and (name is None or acc.name == name):
            return acc
        if r in ("table", "list", "combo box"):
            continue
        queue.extend(acc.getChildAtIndex(i) for i in range(acc.childCount))
    return None


def keys(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers", "--delay", "40", *names], check=True)


env = dict(os.environ, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
           LANG="C.UTF-8", LC_ALL="C.UTF-8")
with open(os.environ["KEL_LOG"], "w") as log:
    program = subprocess.Popen([os.environ["KEL_PROGRAM"], os.environ["KEL_TABLE"]], env=env, stdout=log,
                               stderr=log)
try:
    step("the program on the bus")
    desktop = pyatspi.Registry.getDesktop(0)

    def app():
        for a in desktop:
            if a is not None and a.get_process_id() == program.pid:
                return a
        return None
    application = wait_for(app, "the application")

    step("the table and its loaded rows")
    table = wait_for(lambda: find(application, "table", "Tabulka obcí"), "the table named Tabulka obcí")
    t = table.queryTable()
    wait_for(lambda: table.queryTable().nRows >= 480, "480 rows")
    t = table.queryTable()
    titles = [t.getColumnDescription(c) or (t.getColumnHeader(c).name if t.getColumnHeader(c) else "")
              for c in range(t.nColumns)]
    for wanted in ("Kód obce", "Obyvatel [osob]", "Zahrady [ha]", "BRO [t]", "Počet sběrných nádob [ks]",
                   "Stav"):
        if wanted not in titles:
            fail(f"column title {wanted!r} not read; titles: {titles}")
    status = titles.index("Stav")
    gardens = titles.index("Zahrady [ha]")

    step("each row's status")
    # Table rows 2 and 28 are the view's rows 0 and 26.
    ok = t.getAccessibleAt(0, status)
    bad = t.getAccessibleAt(26, status)
    if ok.name != "v pořádku" or bad.name != "chyba":
        fail(f"statuses read as {ok.name!r} and {bad.name!r}")

    step("a bad cell's message")
    cell = t.getAccessibleAt(26, gardens)
    if cell.name != "1,2,3":
        fail(f"the bad cell reads {cell.name!r}")
    expected = "Řádek 28, sloupec „Zahrady [ha]“ (chyba): „1,2,3“ není platné číslo."
    if cell.description != expected:
        fail(f"the bad cell's description is {cell.description!r}")

    step("the problems list")
    problems = wait_for(lambda: find(application, "list", "Problémy"), "the list named Problémy")
    texts = [problems.getChildAtIndex(i).name for i in range(problems.childCount)]
    if len(texts) != 7 or expected not in texts:
        fail(f"the problems read: {texts}")
    if not any(x.startswith("Řádek 42, sloupec „Kód obce“ (chyba): Obec s kódem 530134") for x in texts):
        fail(f"the repeated code's problem is not read: {texts}")

    step("keyboard: Alt+P to the problems, Return to the cell")
    window = wait_for(lambda: find(application, "frame") or find(application, "filler") or application.getChildAtIndex(0),
                      "the window")
    wid = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid)], capture_output=True,
                         text=True).stdout.split()
    if wid:
        subprocess.run(["xdotool", "windowfocus", "--sync", wid[-1]], check=False)
    time.sleep(0.5)
    # Tab moves through the table's cells, as in a spreadsheet program; the
    # list's label takes Alt+P.
    keys("alt+p")
    wait_for(lambda: problems.getState().contains(pyatspi.STATE_FOCUSED), "the problems list focused")
    keys("Home", "Down", "Down", "Down", "Return")
    wait_for(lambda: table.getState().contains(pyatspi.STATE_FOCUSED), "the table focused again")
    def current_is_bad_cell():
        return table.queryTable().isSelected(26, gardens)
    wait_for(current_is_bad_cell, "the bad cell focused or selected")
    print("a11y_window: passed", flush=True)
finally:
    program.terminate()
    try:
        program.wait(5)
    except subprocess.TimeoutExpired:
        program.kill()
