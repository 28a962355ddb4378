"""What Orca says to a planner in Kelvora, read from Orca's own log.

Started by run_orca.sh with Orca running on the test's accessibility bus.
The keyboard drives the program as in a11y_check.py; after each step the
test reads the "SPEECH OUTPUT" lines Orca logged since the step began and
checks what was said: each field's value whole, the log's line after
"Smazat poslední výsledek", "Výsledky smazány." once and only when the log
is cleared, Ctrl+Z in the log, the section heading of the method window on
F1, and the confirmation of a save.
"""

import os
import re
import time

import a11y_check as a
from a11y_check import check, expect_focus, expect_window, fail, keys, step, tab_to, type_text, wait_for

ORCA_LOG = os.environ["KEL_ORCA_LOG"]
ORCA_PID = int(os.environ["KEL_ORCA_PID"])

# "12:00:00.000000 - SPEECH OUTPUT: 'text'{'voice': ...}"; a key's echo has a
# space before its voice, an upper-case letter a voice name, a text read
# as a whole a list of voices.
UTTERANCE = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\w+)? ?(\[?\{[^{}]*\}\]?)?$")

MAIN = "Modelování faktorů pro Kelvora"


def orca_alive():
    try:
        with open(f"/proc/{ORCA_PID}/stat") as f:
            return f.read().split()[2] != "Z"
    except OSError:
        return False


class Speech:
    """What Orca has said, in order, and a mark where a step began."""

    def __init__(self, path):
        self.path = path
        self.start = 0

    def all(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                lines = f.read().split("\n")
        except FileNotFoundError:
            return []
        out = []
        for line in lines:
            m = UTTERANCE.search(line)
            if m:
                out.append(m.group(1))
        return out

    def mark(self):
        """Waits until Orca has finished what it was saying, then starts a
        new step's speech."""
        self.settle()
        self.start = len(self.all())

    def since(self):
        return self.all()[self.start:]

    def settle(self, quiet=0.8, limit=8.0):
        deadline = time.monotonic() + limit
        count, changed = len(self.all()), time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.1)
            now = len(self.all())
            if now != count:
                count, changed = now, time.monotonic()
            elif time.monotonic() - changed >= quiet:
                return
        if not orca_alive():
            fail("Orca has stopped")

    def expect(self, said, what, timeout=8.0):
        """Waits until an utterance since the mark satisfies said; returns it."""
        def probe():
            return next((u for u in self.since() if said(u)), None)

        def explain():
            return f"Orca to say {what} (it said {self.since()!r})"

        if not orca_alive():
            fail("Orca has stopped")
        return wait_for(probe, explain, timeout)

    def expect_text(self, text, timeout=8.0):
        """The text said whole, alone or after the role Orca names first
        ("oznámení" for a notification)."""
        want = text.rstrip(".")

        def said(u):
            got = u.strip().rstrip(".")
            return got == want or got.endswith(" " + want)
        return self.expect(said, repr(text), timeout)


def expect_field(speech, name, value):
    """The focus moves to the field, and Orca reads its name, then its
    whole value: alone, or followed by a word such as "vybráno" (selected).
    What Orca says of a new selection before it (the selected text alone)
    does not count: that is read whole in any case."""
    field = expect_focus(program, name)
    got = field.queryText().getText(0, -1)
    check(got == value, f"{name!r} holds {got!r}, not {value!r}")

    def after_name():
        said = speech.since()
        for i, u in enumerate(said[:-1]):
            if u.startswith(name):
                return [said[i + 1]]
        return None
    speech.expect(lambda u: u.startswith(name), f"the name {name!r}")
    following = wait_for(after_name, lambda: f"Orca to read the value of {name!r} (it said {speech.since()!r})")[0]
    check(following == value or following.startswith(value + " "),
          f"Orca read {name!r} as {following!r}, not its whole value {value!r}")


def wait_for_orca(speech):
    step("Orca starts and speaks")
    deadline = time.monotonic() + 30
    while not speech.all():
        if not orca_alive():
            fail("Orca ended before it spoke (see orca.log)")
        if time.monotonic() > deadline:
            fail("Orca said nothing in 30 s")
        time.sleep(0.2)
    speech.settle()


def through_brko_window(program, speech):
    """Opens the BRKO window from the main window and closes it, until Orca
    has said the main window's name again and gone quiet."""
    tab_to(program, "Výpočet množství BRKO")
    keys("space")
    expect_window(program, "Výpočet množství BRKO")
    keys("Escape")
    expect_window(program, MAIN)
    speech.expect(lambda u: u.startswith(MAIN), "the main window's name")
    speech.settle()


def journey(speech):
    global program
    step("the main window is read as it opens")
    speech.mark()
    program = a.Program()
    speech.expect(lambda u: u.startswith(MAIN), "the main window's name")
    speech.expect(lambda u: u.startswith("Výpočet množství BRKO"), "the focused launcher")

    step("BRKO: each field's value is read whole, typed or computed")
    keys("space")
    expect_window(program, "Výpočet množství BRKO")
    expect_focus(program, "Počet obyvatel [obyv.]")
    type_text("1000")
    keys("Tab")
    type_text("600")
    keys("Tab")
    type_text("400")
    speech.mark()
    keys("shift+Tab")
    expect_field(speech, "C, počet obyvatel ve skupině C [obyv.]", "600")
    speech.mark()
    keys("shift+Tab")
    expect_field(speech, "Počet obyvatel [obyv.]", "1000")
    keys("Tab", "Tab", "Tab", "Tab")
    expect_focus(program, "Zobrazit mezivýpočty")
    keys("space")
    speech.mark()
    keys("Return")
    expect_window(program, "Množství BRKO - mezivýpočty")
    expect_field(speech, "Výsledek, celkové množství odpadu [t]", "143,84")
    for name, value in (("Celkové množství odpadu na obyvatele [kg/obyv./rok]", "143,84"),
                        ("Z toho BRKO [t]", "18,889"),
                        ("BRKO se započtením výtěžnosti [t]", "13,222"),
                        ("Objem odpadu se započtením výtěžnosti [m3]", "37")):
        speech.mark()
        keys("Tab")
        expect_field(speech, name, value)
    speech.mark()
    keys("Return")
    expect_window(program, MAIN)
    speech.expect_text("Množství BRKO je 18,889tun, což je 37m3.")

    step("BRO: a one-character value is read, not left out")
    tab_to(program, "Výpočet množství BRO")
    keys("space")
    expect_window(program, "Výpočet množství BRO, krok 1 ze 2")
    expect_focus(program, "Zahrady [ha]")
    type_text("2")
    keys("Tab")
    type_text("0,5")
    speech.mark()
    keys("shift+Tab")
    expect_field(speech, "Zahrady [ha]", "2")
    speech.mark()
    keys("Tab")
    expect_field(speech, "Parky [ha]", "0,5")
    keys("Return")
    expect_window(program, "Výpočet množství BRO, krok 2 ze 2")
    expect_focus(program, "Zahrady, výtěžnost [t/ha/rok]")
    type_text("10")
    keys("Tab")
    type_text("10")
    speech.mark()
    keys("shift+Tab")
    expect_field(speech, "Zahrady, výtěžnost [t/ha/rok]", "10")
    speech.mark()
    keys("Return")
    expect_window(program, MAIN)
    speech.expect_text("Množství BRO je: 25 tun.")
    brko_line = "Množství BRKO je 18,889tun, což je 37m3."
    bro_line = "Množství BRO je: 25 tun."

    step("Smazat poslední výsledek says the line that is now the last")
    tab_to(program, "Smazat poslední výsledek")
    speech.mark()
    keys("space")
    speech.expect_text("Poslední výsledek smazán, poslední výsledek: " + brko_line)

    step("Ctrl+Z in the log says what is back")
    # The log has the focus: its own undo, which Orca names and reads.
    expect_focus(program, "Výsledky")
    speech.mark()
    keys("ctrl+z")
    speech.expect(lambda u: u.strip().lower() == "vráceno zpět", "that it undid")
    speech.expect(lambda u: u.strip() == bro_line, "the line that is back")
    # From a button: the window's undo of the log, which says so itself.
    tab_to(program, "Smazat poslední výsledek")
    keys("space")
    speech.expect_text("Poslední výsledek smazán, poslední výsledek: " + brko_line)
    tab_to(program, "Smazat výsledky")
    speech.mark()
    keys("ctrl+z")
    speech.expect_text("Vráceno zpět, poslední výsledek: " + bro_line)

    step("Výsledky smazány. is said once, when the log is cleared")
    tab_to(program, "Smazat výsledky")
    speech.mark()
    keys("space")
    speech.expect_text("Výsledky smazány.")
    speech.settle()
    said = [u for u in speech.since() if "Výsledky smazány" in u]
    check(len(said) == 1, f"the clearing was said {len(said)} times: {speech.since()!r}")

    step("the cleared log is not said again when the main window comes back")
    speech.mark()
    through_brko_window(program, speech)
    check(not any("Výsledky smazány" in u for u in speech.since()),
          f"the clearing was said again: {speech.since()!r}")

    step("Ctrl+Z after the clear says the lines are back, and not the clearing")
    tab_to(program, "Smazat výsledky")
    speech.mark()
    keys("ctrl+z")
    speech.expect_text("Vráceno zpět, poslední výsledek: " + bro_line)
    speech.mark()
    through_brko_window(program, speech)
    check(not any("Výsledky smazány" in u for u in speech.since()),
          f"the clearing was said after the lines came back: {speech.since()!r}")

    step("deleting the last lines down to an empty log, and Ctrl+Z")
    tab_to(program, "Smazat poslední výsledek")
    speech.mark()
    keys("space")
    speech.expect_text("Poslední výsledek smazán, poslední výsledek: " + brko_line)
    speech.mark()
    tab_to(program, "Smazat poslední výsledek")
    keys("space")
    speech.expect_text("Poslední výsledek smazán, výsledky jsou prázdné.")
    tab_to(program, "Smazat výsledky")
    speech.mark()
    keys("ctrl+z")
    speech.expect_text("Vráceno zpět, poslední výsledek: " + brko_line)

    step("the economic balance and the municipality name: typed values read whole")
    tab_to(program, "Ekonomická rozvaha")
    keys("space")
    expect_window(program, "Výpočet ekonomické rozvahy")
    expect_focus(program, "Náklady na:")
    keys("Down", "Down", "Tab")
    expect_focus(program, "Počet ujetých km [km]")
    type_text("100")
    keys("Tab")
    type_text("25")
    speech.mark()
    keys("shift+Tab")
    expect_field(speech, "Počet ujetých km [km]", "100")
    speech.mark()
    keys("Tab")
    expect_field(speech, "Cena za 1 km [Kč/km]", "25")
    keys("Escape")
    expect_window(program, MAIN)
    tab_to(program, "Zadejte název obce (volitelné):")
    type_text("Lhota")
    keys("Tab")
    speech.mark()
    keys("shift+Tab")
    expect_field(speech, "Zadejte název obce (volitelné):", "Lhota")

    step("saving the log as TXT and as PDF is confirmed")
    for shortcut, name in (("ctrl+s", "vysledky.txt"), ("ctrl+shift+s", "vysledky.pdf")):
        path = os.path.join(a.OUT, name)
        keys(shortcut)
        wait_for(lambda: any(w.name in ("Uložit jako", "Save As") for w in program.windows()), "the save dialog")
        time.sleep(0.3)
        type_text(path)
        speech.mark()
        keys("Return")
        wait_for(lambda: os.path.exists(path) and os.path.getsize(path) > 0, f"the saved {name}")
        speech.expect_text(f"Výsledky uloženy do souboru {name}.")

    step("F1 reads the section heading of the window it came from")
    tab_to(program, "Výpočet množství BRO")
    keys("space")
    expect_window(program, "Výpočet množství BRO, krok 1 ze 2")
    # The window comes back with the focus where it was left.
    expect_focus(program, "Parky [ha]")
    speech.mark()
    keys("F1")
    expect_window(program, "O programu a metodice")
    speech.expect_text("Výpočet množství BRO")
    # The arrows read on, line by line.
    speech.mark()
    keys("Down")
    speech.expect(lambda u: len(u.strip()) > 20, "the next line of the section")
    keys("Escape")
    expect_window(program, "Výpočet množství BRO, krok 1 ze 2")


program = None
if __name__ == "__main__":
    started = time.monotonic()
    speech = Speech(ORCA_LOG)
    wait_for_orca(speech)
    try:
        journey(speech)
    finally:
        if program is not None:
            program.end()
    print(f"orca: passed in {time.monotonic() - started:.1f} s", flush=True)
