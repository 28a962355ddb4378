"""Kelvora through the accessibility bus, driven by the keyboard alone.

Started by run_a11y.sh inside its own X server, D-Bus session and AT-SPI
registry. Reads what a screen reader reads (names, descriptions, the focused
control, the caret and the line it stands in, the boxes' texts) with
pyatspi, and presses keys with xdotool. A planner's session: a BRKO
calculation (with an error box on the way and the intermediate results),
BRO with the keypad's decimal key, a container count, an economic balance
with its message box, the advisor, a save through the save dialog,
clearing and Ctrl+Z, deleting the last line; then, at twice the scale, the
method window opened from BRO. A field is taken by the name Orca reads: the
label that names it, else its own.
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi

PROGRAM = os.environ["KEL_A11Y_PROGRAM"]
OUT = os.environ["KEL_A11Y_OUT"]
LOGS = os.environ["KEL_A11Y_LOGS"]

step_name = "start"


def step(text):
    global step_name
    step_name = text
    print("a11y: step:", text, flush=True)


def fail(text):
    print(f'a11y: FAILED at step "{step_name}": {text}', file=sys.stderr, flush=True)
    sys.exit(1)


def check(condition, text):
    if not condition:
        fail(text)


def wait_for(probe, what, timeout=10.0):
    """Polls probe until it gives something true; returns that."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            found = probe()
        except Exception:  # the tree changes under a reader
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            fail(f"timed out waiting for {what() if callable(what) else what}")
        time.sleep(0.05)


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "40", *names], check=True)
    time.sleep(0.15)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)
    time.sleep(0.15)


# ------------------------------------------------------------------ the tree

def has(obj, state):
    return obj.getState().contains(state)


def descendants(obj):
    for child in obj:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def labelled_by(obj):
    for relation in obj.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY and relation.getNTargets():
            return relation.getTarget(0).name
    return ""


class Running:
    """The program under test, started with Qt's accessibility bridge on and
    found on the bus by its process id; its output goes to log_name."""

    def __init__(self, log_name, what, extra_env=None):
        env = dict(os.environ, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   LC_ALL="cs_CZ.UTF-8", LANG="cs_CZ.UTF-8", QT_QPA_PLATFORM="xcb")
        env.update(extra_env or {})
        self.log = open(os.path.join(LOGS, log_name), "w")
        self.process = subprocess.Popen([PROGRAM], env=env, stdout=self.log, stderr=subprocess.STDOUT,
                                        cwd=OUT)
        self.app = wait_for(self.find_app, f"{what} on the accessibility bus", 20)
        # Nothing here listens to the bus's events, which keep a cache up to
        # date: every read goes to the program itself.
        self.app.set_cache_mask(Atspi.Cache.NONE)

    def find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def end(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()


class Program(Running):
    def __init__(self, extra_env=None):
        super().__init__(f"kelvora-{int(time.time() * 1000)}.log", "Kelvora", extra_env)
        wait_for(lambda: self.window("Modelování faktorů pro Kelvora"), "the main window")
        wait_for(self.focused, "the focus in the main window")

    def windows(self):
        self.app.clear_cache()
        return [w for w in self.app if w is not None and has(w, pyatspi.STATE_SHOWING)]

    def window(self, name):
        for w in self.windows():
            if w.name == name:
                return w
        return None

    def focused(self):
        for w in self.windows():
            for obj in descendants(w):
                if has(obj, pyatspi.STATE_FOCUSED) and has(obj, pyatspi.STATE_SHOWING):
                    return obj
        return None

    def notification(self):
        """The text of the notification in view, if any."""
        for w in self.windows():
            for obj in descendants(w):
                if obj.getRoleName() == "notification" and has(obj, pyatspi.STATE_SHOWING):
                    return obj.name
        return None

    def box(self):
        """The text of the message box or error box in view, if any."""
        for w in self.windows():
            if w.getRoleName() in ("alert", "dialog") and w.name == "Kelvora":
                texts = [o.name for o in descendants(w) if o.getRoleName() == "label" and o.name]
                return "\n".join(texts) or "(empty)"
        return None


def spoken_name(obj):
    """The name Orca gives a control: a field by the label that names it,
    else by its own name (a list's own name is its text); anything else by
    its own name."""
    role = obj.getRoleName()
    if role == "combo box":
        return labelled_by(obj)
    if role == "text":
        return labelled_by(obj) or obj.name
    return obj.name


def fields_of(window):
    out = []
    for obj in descendants(window):
        role = obj.getRoleName()
        if role == "combo box" or (role == "text" and obj.parent.getRoleName() != "combo box"):
            out.append(obj)
    return out


def check_window_fields(window, unitless=()):
    """Every field is named with its unit in brackets, and no two fields
    of the window share a name."""
    names = [spoken_name(f) for f in fields_of(window)]
    check(names, f"no fields found in {window.name}")
    for name in names:
        if name in unitless:
            continue
        check(name.endswith("]") and "[" in name, f"{window.name}: field named {name!r}, without its unit")
    check(len(set(names)) == len(names), f"{window.name}: fields share a name: {names}")
    print(f"a11y:   {window.name}: {len(names)} fields, each named with its unit", flush=True)
    return names


def expect_focus(program, name, description=None):
    def probe():
        obj = program.focused()
        return obj if obj is not None and spoken_name(obj) == name else None
    obj = wait_for(probe, lambda: f"the focus on {name!r} (it is on {spoken_name(program.focused() or program.app)!r})")
    if description is not None:
        check(obj.description == description, f"{name!r} is described as {obj.description!r}, not {description!r}")
    return obj


def expect_window(program, name):
    return wait_for(lambda: program.window(name), f"the window {name!r}")


def tab_to(program, name, limit=25):
    """Moves the focus with Tab alone to the control of that name."""
    for _ in range(limit):
        obj = program.focused()
        if obj is not None and spoken_name(obj) == name:
            return obj
        keys("Tab")
        time.sleep(0.1)
    fail(f"Tab never reached {name!r}")


def expect_box(program, text):
    shown = wait_for(program.box, f"a box saying {text!r}")
    check(shown == text, f"the box reads {shown!r}, not {text!r}")
    keys("Return")
    wait_for(lambda: program.box() is None, "the box to close")


def newest_line_is_read(program, line):
    """The log has the focus with the caret at the start of its newest
    line, which is where a screen reader starts reading."""
    log = expect_focus(program, "Výsledky")
    text = log.queryText()

    def at_caret():
        caret = text.caretOffset
        got, start, _ = text.getTextAtOffset(caret, pyatspi.TEXT_BOUNDARY_LINE_START)
        return (got.rstrip("\r\n"), start == caret)

    wait_for(lambda: at_caret() == (line, True),
             lambda: f"the caret at the start of {line!r} (the caret line is {at_caret()!r})")
    return log


# ------------------------------------------------------------------ the run

def session():
    program = Program()
    try:
        main = program.window("Modelování faktorů pro Kelvora")
        check_window_fields(main, unitless=("Zadejte název obce (volitelné):", "Výsledky"))
        expect_focus(program, "Výpočet množství BRKO")

        step("BRKO: a field that does not convert, then a calculation, by keyboard")
        keys("space")
        brko = expect_window(program, "Výpočet množství BRKO")
        check_window_fields(brko)
        expect_focus(program, "Počet obyvatel [obyv.]")
        type_text("abc")
        keys("Return")
        expect_box(program, "'abc' is not a valid integer value.")
        # Back in the field that failed, its text selected: typing replaces it.
        field = expect_focus(program, "Počet obyvatel [obyv.]")
        type_text("1000")
        check(field.queryText().getText(0, -1) == "1000", "the failed text was not replaced")
        keys("Tab")
        expect_focus(program, "C, počet obyvatel ve skupině C [obyv.]", "Součet C a P musí dát počet obyvatel.")
        type_text("600")
        keys("Tab")
        type_text("400")
        # Enter in the check box calculates too; ticked, it shows the
        # intermediate results first.
        keys("Tab", "Tab")
        expect_focus(program, "Zobrazit mezivýpočty")
        keys("space", "Return")
        intermediate = expect_window(program, "Množství BRKO - mezivýpočty")
        check_window_fields(intermediate)
        field = expect_focus(program, "Výsledek, celkové množství odpadu [t]")
        check(field.queryText().getText(0, -1) == "143,84", "the total is not 143,84")
        keys("Return")
        expect_window(program, "Modelování faktorů pro Kelvora")
        newest_line_is_read(program, "Množství BRKO je 18,889tun, což je 37m3.")

        step("BRO in two steps, with the keypad's decimal key")
        tab_to(program, "Výpočet množství BRO")
        keys("space")
        bro1 = expect_window(program, "Výpočet množství BRO, krok 1 ze 2")
        check_window_fields(bro1)
        expect_focus(program, "Zahrady [ha]")
        type_text("2")
        keys("Tab")
        expect_focus(program, "Parky [ha]")
        keys("KP_0", "KP_Decimal", "KP_5")
        parky = program.focused().queryText().getText(0, -1)
        check(parky == "0,5", f"the keypad typed {parky!r}, not '0,5'")
        keys("Return")
        bro2 = expect_window(program, "Výpočet množství BRO, krok 2 ze 2")
        check_window_fields(bro2)
        expect_focus(program, "Zahrady, výtěžnost [t/ha/rok]", "Doporučené hodnoty: 8 - 15 t/ha/rok")
        type_text("10")
        keys("Tab")
        expect_focus(program, "Parky, výtěžnost [t/ha/rok]", "Doporučené hodnoty: 12 - 15 t/ha/rok")
        type_text("10")
        keys("Return")
        expect_window(program, "Modelování faktorů pro Kelvora")
        newest_line_is_read(program, "Množství BRO je: 25 tun.")

        step("container count in two steps")
        tab_to(program, "Výpočet počtu nádob")
        keys("space")
        kinds = expect_window(program, "Výpočet počtu nádob, krok 1 ze 2")
        check_window_fields(kinds)
        expect_focus(program, "Kontejner (VOK)")
        keys("space", "Return")
        counts = expect_window(program, "Výpočet počtu nádob, krok 2 ze 2")
        check_window_fields(counts)
        expect_focus(program, "Kontejner, počet svozů za rok [svozů/rok]")
        tab_to(program, "Odpad k odvozu kontejnerem [t/rok]")
        type_text("100")
        keys("Return")
        expect_window(program, "Modelování faktorů pro Kelvora")
        newest_line_is_read(program, "Počet kontejnerů za dané období bude: 2")

        step("economic balance of transport, with its message box")
        tab_to(program, "Ekonomická rozvaha")
        keys("space")
        economy = expect_window(program, "Výpočet ekonomické rozvahy")
        expect_focus(program, "Náklady na:")
        keys("Down", "Down")
        check_window_fields(economy, unitless=("Náklady na:",))
        keys("Tab")
        expect_focus(program, "Počet ujetých km [km]")
        type_text("100")
        keys("Tab")
        expect_focus(program, "Cena za 1 km [Kč/km]")
        type_text("25")
        keys("Return")
        expect_box(program, "Ekonomická rozvaha je: 2500 a byla uložena do výsledků.")
        expect_window(program, "Výpočet ekonomické rozvahy")
        keys("Escape")
        expect_window(program, "Modelování faktorů pro Kelvora")
        newest_line_is_read(program, "Ekonomická rozvaha nákladů na dopravu je: 2500.")

        step("the advisor reads its advice out as the choice changes")
        tab_to(program, "Návrh systému sběru biomasy")
        keys("space")
        expect_window(program, "Návrh systému sběru biomasy")
        expect_focus(program, "Zvolte druh bioodpadu:")
        keys("Down")
        advice = ("Interval odvozu: 3x; Velikost nádob: 5 - 7l (uzavřené); Umístění nádob: v domácnosti; "
                  "Odvoz odpadu: speciální vozidlo nebo výměnný způsob")
        wait_for(lambda: program.notification() == advice, "the advice read out as a notification")
        check(program.focused().description == advice, "the list does not describe itself with the advice")
        keys("Escape")
        expect_window(program, "Modelování faktorů pro Kelvora")

        step("saving with Ctrl+S through the save dialog")
        saved = os.path.join(OUT, "vysledky.txt")
        keys("ctrl+s")
        wait_for(lambda: any(w.name in ("Uložit jako", "Save As") for w in program.windows()), "the save dialog")
        time.sleep(0.3)
        type_text(saved)
        keys("Return")
        wait_for(lambda: os.path.exists(saved) and os.path.getsize(saved) > 0, "the saved file")
        lines = ["Množství BRKO je 18,889tun, což je 37m3.", "Množství BRO je: 25 tun.",
                 "Počet kontejnerů za dané období bude: 2", "Ekonomická rozvaha nákladů na dopravu je: 2500."]
        expected = "".join(line + "\r\n" for line in lines).encode("cp1250")
        with open(saved, "rb") as f:
            got = f.read()
        check(got == expected, f"the saved file holds {got!r}")
        wait_for(lambda: program.window("Modelování faktorů pro Kelvora") and program.focused(),
                 "the main window back in focus")

        step("clearing the log, then Ctrl+Z from the button")
        tab_to(program, "Smazat výsledky")
        keys("space")
        log = expect_focus(program, "Výsledky")
        wait_for(lambda: log.queryText().characterCount == 0, "the empty log")
        wait_for(lambda: program.notification() == "Výsledky smazány.", "the notice of the emptied log")
        tab_to(program, "Smazat výsledky")
        keys("ctrl+z")
        wait_for(lambda: log.queryText().getText(0, -1).count("\n") >= 3, "the lines back in the log")

        step("deleting the last line")
        tab_to(program, "Smazat poslední výsledek")
        keys("space")
        newest_line_is_read(program, "Počet kontejnerů za dané období bude: 2")
    finally:
        program.end()


def method_window_at_twice_the_scale():
    step("the method window at 2x on 1920x1080, opened from BRO")
    program = Program({"QT_SCALE_FACTOR": "2"})
    try:
        tab_to(program, "Výpočet množství BRO")
        keys("space")
        expect_window(program, "Výpočet množství BRO, krok 1 ze 2")
        keys("F1")
        window = expect_window(program, "O programu a metodice")
        close = wait_for(lambda: next((o for o in descendants(window)
                                       if o.getRoleName() == "push button" and o.name == "Zavřít"), None),
                         "the button Zavřít")
        box = close.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        outer = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print(f"a11y:   window {outer.width}x{outer.height} at {outer.x},{outer.y}; Zavřít at {box.x},{box.y}",
              flush=True)
        # Qt gives the bus its own device-independent pixels: at 2x the
        # 1920x1080 screen is 960x540 of them.
        width, height = 1920 // 2, 1080 // 2
        check(outer.x >= 0 and outer.y >= 0 and outer.x + outer.width <= width and outer.y + outer.height <= height,
              "the window does not fit the screen")
        check(box.x >= 0 and box.y >= 0 and box.x + box.width <= width and box.y + box.height <= height,
              "Zavřít is off the screen")
        # And in the X server's own pixels, frame included.
        geometry = subprocess.run(["xdotool", "search", "--name", "^O programu a metodice$", "getwindowgeometry",
                                   "--shell"], check=True, capture_output=True, text=True).stdout
        g = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
        x, y, w, h = (int(g[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        print(f"a11y:   on the X screen {w}x{h} at {x},{y}", flush=True)
        check(x >= 0 and y >= 0 and x + w <= 1920 and y + h <= 1080, "the window does not fit the X screen")
        text = expect_focus(program, "O programu a metodice").queryText()
        got, start, _ = text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)
        check(got.strip() == "Výpočet množství BRO", f"the caret stands in {got!r}")
        # The arrows move the caret line by line through the text.
        keys("Down")
        wait_for(lambda: text.caretOffset > start, "the caret to move down")
        keys("Escape")
        wait_for(lambda: program.window("O programu a metodice") is None, "the window to close")
    finally:
        program.end()


if __name__ == "__main__":
    started = time.monotonic()
    session()
    method_window_at_twice_the_scale()
    print(f"a11y: passed in {time.monotonic() - started:.1f} s", flush=True)
