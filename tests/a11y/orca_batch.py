"""What Orca says to a planner in the batch window, read from Orca's own log.

Started by run_orca.sh with Orca on the test's accessibility bus. The
keyboard alone drives the window: a table opened with Ctrl+O through the
file dialog (after which Orca must still hear the window), a bad cell fixed
and a fixed cell changed again (the row's status and the first figure the
edit changed, said at once), Ctrl+Z and Ctrl+Y (said as what they undid and
redid), the Souhrn cells (each with its row's and its column's titles), the
baseline's and the municipality's lists (their choice said), the chart's
panels under the arrows (each with its scenarios' values), a save
through its dialog and an export of the chart from the Soubor menu, each
confirmed, with the focus back where it was.
"""

import os
import re
import subprocess
import time

import pyatspi

import orca_check
from a11y_check import OUT, Running, check, keys, step, type_text, wait_for

TABLE = os.environ["KEL_TABLE"]
TITLE = "Kelvora – hromadný výpočet"


def find(root, role, name=None):
    """The first accessible below root with the role (and name), breadth
    first, without going into tables and lists: thousands of cells would
    each take a call."""
    queue = [root]
    while queue:
        acc = queue.pop(0)
        if acc is None:
            continue
        if acc.getRoleName() == role and (name is None or acc.name == name):
            return acc
        if acc.getRoleName() in ("table", "list", "combo box", "page tab list"):
            continue
        queue.extend(acc.getChildAtIndex(i) for i in range(acc.childCount))
    return None


class Window(Running):
    def __init__(self):
        super().__init__("kelvora-davka-okno.log", "the batch window")

    def frames(self):
        self.app.clear_cache()
        return [w for w in self.app if w is not None]

    def frame(self):
        return next((w for w in self.frames() if w.getRoleName() == "frame"), None)

    def active(self):
        frame = self.frame()
        return frame is not None and frame.getState().contains(pyatspi.STATE_ACTIVE)

    def dialog(self, name):
        return next((w for w in self.frames() if w.name == name), None)

def comma(x):
    """A figure as the window prints it: 15 significant digits, the
    decimal comma, no trailing zeros."""
    text = f"{x:.15g}"
    check("e" not in text, f"{x} needs an exponent")
    return text.replace(".", ",")


def through_dialog(window, title, path, speech):
    """Types path into the file dialog of that title and takes it."""
    wait_for(lambda: window.dialog(title), f"the dialog {title!r}")
    # The name field takes the keys once the dialog has the focus.
    wait_for(lambda: window.dialog(title).getState().contains(pyatspi.STATE_ACTIVE), f"{title!r} active")
    time.sleep(0.3)
    type_text(path)
    # Typed at xdotool's speed, the path's echo floods Orca's queue, and
    # Orca drops what comes while it drains it ("DELUGE" in its log), a
    # quick save's confirmation too; a hand types slower. Return once
    # Orca has caught up.
    speech.settle(quiet=1.0, limit=30.0)
    keys("Return")
    wait_for(lambda: window.dialog(title) is None, f"the dialog {title!r} to close")


def alt(letter):
    """Alt and a letter as a hand presses them, Alt held a moment around
    the letter. At xdotool's speed the screen reader's round trip for each
    key can leave Alt's release ahead of the letter, and the menu bar then
    takes the keyboard as after Alt alone."""
    subprocess.run(["xdotool", "keydown", "alt"], check=True)
    time.sleep(0.15)
    subprocess.run(["xdotool", "key", letter], check=True)
    time.sleep(0.15)
    subprocess.run(["xdotool", "keyup", "alt"], check=True)
    time.sleep(0.3)


def show(speech):
    print("orca_batch:   said:", speech.since(), flush=True)


NUMBER = r"[+−]?\d{1,3}(?:\xa0\d{3})*(?:,\d+)?"
SUMMARY_COLUMNS = ("výchozí", "varianta A", "rozdíl varianta A proti „výchozí“")


def summary_row(speech, row):
    """Orca reads a Souhrn row as the arrows reach it: every cell after its
    row's and its column's titles. Returns the values by column."""
    values = {}
    for column in SUMMARY_COLUMNS:
        pattern = re.compile(re.escape(f"{row}, {column}: ") + f"({NUMBER}|srovnávací)\\.?$")
        said = speech.expect(lambda u: pattern.search(u.strip()), f"the cell {row!r} / {column!r} with its titles")
        values[column] = pattern.search(said.strip()).group(1)
    return values


def chart_panel(speech, title):
    """A panel of the chart as Orca says it: its title, each scenario's
    value, then varianta A's difference from výchozí. Returns them by the
    Souhrn's column titles."""
    pattern = re.compile(re.escape(title) + f": výchozí ({NUMBER}), varianta A ({NUMBER})\\. "
                         f"Rozdíl proti „výchozí“: varianta A ({NUMBER})\\.$")
    said = speech.expect(lambda u: pattern.search(u.strip()), f"the chart's panel {title!r} with its values")
    m = pattern.search(said.strip())
    return dict(zip(SUMMARY_COLUMNS, m.groups()))


def journey(speech, window):
    step("the window is read as it opens")
    speech.expect(lambda u: u.startswith(TITLE), "the window's name")

    step("Ctrl+O: the table through the file dialog, and Orca still hears the window")
    speech.mark()
    keys("ctrl+o")
    through_dialog(window, "Otevřít tabulku", TABLE, speech)
    frame = window.frame()
    table = wait_for(lambda: find(frame, "table", "Tabulka obcí"), "the table named Tabulka obcí")
    wait_for(lambda: table.queryTable().nRows >= 480, "the 480 rows")
    # Orca follows only a window that is active on the bus.
    wait_for(window.active, "the window active on the accessibility bus after the dialog")
    # Orca first echoes every typed character of the path, one utterance
    # each: on a busy machine that queue alone takes longer than a step.
    speech.expect(lambda u: u.startswith(TITLE), "the window's name as the focus comes back", timeout=40)
    speech.expect(lambda u: u.strip().rstrip(".") == "Tabulka obcí", "the table's name")
    show(speech)
    speech.mark()
    keys("Down")
    # Row 3 of the file: the first municipality's "varianta A".
    for cell in ("530001", "Nová Kamenná", "varianta A", "6274"):
        speech.expect(lambda u, cell=cell: u.strip().rstrip(".") == cell, f"the cell {cell!r} of the next row")
    show(speech)

    step("a fixed cell says the row's new status and its first changed figure")
    # The problems list's fourth line is row 28's garden area, "1,2,3";
    # Return there goes to the cell.
    alt("p")
    time.sleep(0.4)
    keys("Home", "Down", "Down", "Down", "Return")
    time.sleep(0.4)
    # BRO is the first figure a garden area moves: the gardens at
    # 13,2 t/ha, parks 1,22 ha at 13,0 t/ha and 36,2 t of greenery.
    speech.mark()
    type_text("12,5")
    keys("Return")
    speech.expect_text(f"Řádek 28: v pořádku; BRO [t] {comma(12.5 * 13.2 + 1.22 * 13.0 + 36.2)}")
    show(speech)
    # Return went down a row; the same cell changed once more.
    keys("Up")
    time.sleep(0.4)
    speech.mark()
    type_text("10")
    keys("Return")
    speech.expect_text(f"Řádek 28: v pořádku; BRO [t] {comma(10 * 13.2 + 1.22 * 13.0 + 36.2)}")
    show(speech)

    step("Ctrl+Z and Ctrl+Y say what they undid and redid")
    speech.mark()
    keys("ctrl+z")
    speech.expect_text("Vráceno zpět: úprava buňky")
    show(speech)
    speech.mark()
    keys("ctrl+y")
    speech.expect_text("Znovu provedeno: úprava buňky")
    show(speech)

    step("Souhrn: each cell with its row's and its column's titles")
    alt("h")
    summary = wait_for(lambda: find(frame, "table", "Souhrn po scénářích"), "the Souhrn table")
    for _ in range(4):
        if summary.getState().contains(pyatspi.STATE_FOCUSED):
            break
        keys("Tab")
        time.sleep(0.3)
    check(summary.getState().contains(pyatspi.STATE_FOCUSED), "Tab does not reach the Souhrn table")
    speech.mark()
    keys("Down")
    pairs = summary_row(speech, "Párů se srovnávacím scénářem")
    show(speech)
    check(pairs["výchozí"] == "srovnávací", f"the baseline's pairs read {pairs['výchozí']!r}")
    check(pairs["varianta A"] == pairs["rozdíl varianta A proti „výchozí“"],
          f"the pairs read differently in the scenario's and its difference's column: {pairs}")
    speech.mark()
    keys("Down")
    waste = summary_row(speech, "Odpad celkem [t]")
    show(speech)
    speech.mark()
    keys("Right")
    speech.expect(lambda u: u.strip().endswith(f"Odpad celkem [t], varianta A: {waste['varianta A']}."),
                  "the cell to the right with its titles")
    show(speech)
    speech.mark()
    keys("Down")
    summary_row(speech, "Odpad na obyvatele [kg/obyv./rok]")
    show(speech)

    step("the lists: the baseline's and the municipality's choice said as they take the focus and change")
    for press, said in ((lambda: alt("v"), "výchozí"), (lambda: alt("g"), "Celý region"),
                        (lambda: keys("Down"), "530001 Nová Kamenná"), (lambda: keys("Up"), "Celý region")):
        speech.mark()
        press()
        speech.expect_text(said, timeout=20)
        show(speech)

    step("the chart: Tab to it, and the arrows through its panels")
    speech.mark()
    keys("Tab")
    first = chart_panel(speech, "Graf scénářů, Odpad celkem [t]")
    # Its text equivalent, read on the way in: every panel.
    speech.expect(lambda u: u.startswith("Celý region – kraj. Odpad celkem [t]: výchozí ")
                  and "BRO [t]: výchozí " in u and "Náklady na dopravu [Kč]: výchozí " in u,
                  "the chart's text equivalent")
    show(speech)
    # The region's totals and the difference are those Souhrn shows.
    for column in SUMMARY_COLUMNS:
        check(first[column] == waste[column],
              f"the chart says {first[column]!r} for {column}, Souhrn {waste[column]!r}")
    for key, title in (("Right", "BRO [t]"), ("Right", "Počet kontejnerů [ks]"), ("Left", "BRO [t]")):
        speech.mark()
        keys(key)
        chart_panel(speech, title)
        show(speech)

    step("a save through its dialog is confirmed, and the focus is back on the chart")
    saved = os.path.join(OUT, "vysledky.xlsx")
    speech.mark()
    keys("ctrl+e")
    through_dialog(window, "Uložit výsledky jako XLSX", saved, speech)
    speech.expect_text(f"Výsledky uloženy do „{saved}“.", timeout=40)
    check(os.path.getsize(saved) > 0, "the results were not written")
    wait_for(window.active, "the window active on the accessibility bus after the save dialog")
    show(speech)
    speech.mark()
    keys("Left")
    chart_panel(speech, "Odpad celkem [t]")
    show(speech)

    step("the chart exported from the Soubor menu: confirmed, the focus back on the chart")
    picture = os.path.join(OUT, "graf.svg")
    alt("s")
    time.sleep(0.4)
    keys("r")
    speech.mark()
    through_dialog(window, "Uložit graf jako SVG", picture, speech)
    speech.expect_text(f"Graf uložen do „{picture}“.", timeout=40)
    check(os.path.getsize(picture) > 0, "the chart was not written")
    show(speech)
    speech.mark()
    keys("Right")
    chart_panel(speech, "BRO [t]")
    show(speech)


if __name__ == "__main__":
    started = time.monotonic()
    speech = orca_check.Speech(orca_check.ORCA_LOG)
    orca_check.wait_for_orca(speech)
    speech.mark()
    window = Window()
    try:
        journey(speech, window)
    finally:
        window.end()
    print(f"orca_batch: passed in {time.monotonic() - started:.1f} s", flush=True)
