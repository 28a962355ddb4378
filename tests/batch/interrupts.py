#!/usr/bin/env python3
"""The batch ended while it saves: by SIGTERM, SIGINT or its terminal
closing (SIGHUP), and killed outright during a rewrite in place.

Run by interrupts.sh inside the sandbox, as an ordinary user, so that a
folder closed to new files really refuses them.

    interrupts.py KELVORA-DAVKA WORK
"""
import os
import random
import signal
import subprocess
import sys
import time

davka, work = sys.argv[1], sys.argv[2]
failures = []


def fail(text):
    print("FAIL:", text)
    failures.append(text)


HEADER = ("kod_obce;obec;scenar;obyvatel;obyvatel_c;obyvatel_p;zahrady_ha;zahrady_t_ha;"
          "kontejner_m3;kontejner_svozu;kontejner_t;nadoba_l;nadoba_svozu;nadoba_t;druh_bioodpadu;"
          "nadoby_ks;cena_nadoby_kc;kontejnery_ks;cena_kontejneru_kc;km;cena_km_kc")


def write_table(path, rows):
    """A table of distinct municipalities, long enough that saving its
    results takes a moment."""
    rnd = random.Random(7)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\ufeff" + HEADER + "\r\n")
        for i in range(rows):
            people = rnd.randint(100, 20000)
            c = people * 6 // 10
            f.write(f"{500000 + i};Obec {i};;{people};{c};{people - c};{rnd.randint(1, 90)},5;8;"
                    f"14;12;BRO;120;52;BRKO;BRO ze zahrad;vypocet;500;vypocet;20000;100;25\r\n")


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def hidden(folder):
    return sorted(n for n in os.listdir(folder) if n.startswith("."))


def children_of(pid):
    """The processes whose parent is pid, from /proc."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid and fields[0] != "Z":
            found.append(int(entry))
    return found


def signals_as_at_a_terminal():
    """A job started in the background of a shell ignores SIGINT, and so
    would the batch (it keeps a signal it was started to ignore)."""
    for sig in (signal.SIGINT, signal.SIGQUIT, signal.SIGHUP, signal.SIGTERM):
        signal.signal(sig, signal.SIG_DFL)


def run_until(args, env, ready, sig):
    """Starts the batch, waits until ready() holds, then sends sig. Returns
    (return code, whether the signal came while it was still saving)."""
    process = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               preexec_fn=signals_as_at_a_terminal)
    sent = False
    while process.poll() is None:
        if ready(process.pid):
            process.send_signal(sig)
            sent = True
            break
        # Often enough to catch a save of a moment, without taking a core
        # from the batch.
        time.sleep(0.0005)
    process.wait()
    return process.returncode, sent, process.stderr.read().decode("utf-8", "replace")


table = os.path.join(work, "kraj.csv")
write_table(table, 150000)
env = dict(os.environ, LC_ALL="C.UTF-8", QT_QPA_PLATFORM="offscreen")
temp_folder = env["TMPDIR"]
cache = os.path.join(work, "cache")
os.makedirs(cache, exist_ok=True)
env["XDG_CACHE_HOME"] = cache

# The results as an uninterrupted run writes them.
reference = os.path.join(work, "reference")
os.makedirs(reference)
subprocess.run([davka, table, "-o", os.path.join(reference, "o.csv")], env=env, check=True,
               stdout=subprocess.DEVNULL)
new_csv = read(os.path.join(reference, "o.csv"))

# 1. A signal while the outputs are written beside the earlier ones: the
# program ends by that signal, and neither a hidden file beside the outputs
# nor anything in the temporary folder is left; the earlier files are whole.
for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
    out = os.path.join(work, f"out-{sig.name}")
    os.makedirs(out)
    earlier = {"o.csv": b"earlier csv\r\n", "o.xlsx": b"earlier xlsx"}
    for name, data in earlier.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    hit = False
    for attempt in range(10):
        code, hit, said = run_until([davka, table, "-o", os.path.join(out, "o.xlsx"), "-o", os.path.join(out, "o.csv")],
                                    env, lambda pid: hidden(out), sig)
        if hit:
            break
    if not hit:
        fail(f"{sig.name}: the save was never caught under way in 10 runs")
        continue
    if code != -sig:
        fail(f"{sig.name}: ended with {code}, not by the signal ({said.strip()})")
    if hidden(out):
        fail(f"{sig.name}: left {hidden(out)} beside the outputs")
    if os.listdir(temp_folder):
        fail(f"{sig.name}: left {os.listdir(temp_folder)} in the temporary folder")
    for name, data in earlier.items():
        now = read(os.path.join(out, name))
        # Caught in the last step, a file may be the new one, but whole.
        if now != data and not (name == "o.csv" and now == new_csv):
            fail(f"{sig.name}: {name} is neither the earlier file nor the new one")

# 2. SIGTERM while the report is drawn by the window's program: it ends
# too, and its folder goes with what it held.
out = os.path.join(work, "out-report")
os.makedirs(out)
small = os.path.join(work, "maly.csv")
write_table(small, 2000)
hit = False
for attempt in range(5):
    drawing = []

    def report_started(pid):
        kids = children_of(pid)
        drawing[:] = kids
        return bool(kids)

    code, hit, said = run_until([davka, small, "-o", os.path.join(out, "r.pdf")], env, report_started, signal.SIGTERM)
    if hit:
        break
if not hit:
    fail("report: the program drawing it was never seen in 5 runs")
else:
    if code != -signal.SIGTERM:
        fail(f"report: ended with {code}, not by the signal ({said.strip()})")
    alive = [p for p in drawing if os.path.exists(f"/proc/{p}")]
    if alive:
        fail(f"report: the program drawing it still runs ({alive})")
    if os.listdir(out):
        fail(f"report: left {os.listdir(out)} beside the report")
    if os.listdir(temp_folder):
        fail(f"report: left {os.listdir(temp_folder)} in the temporary folder")

# 3. A folder that takes no new files: the file is rewritten in place. Killed
# at any moment of it, the earlier bytes are still there, in the file or in
# the copy kept in the cache folder; SIGTERM waits for the rewrite and then
# leaves the old or the new file whole, and no copy.
closed = os.path.join(work, "closed")
os.makedirs(closed)
target = os.path.join(closed, "o.csv")
copies = os.path.join(cache, "kelvora", "zalohy")
earlier = ("earlier line;" * 40 + "\r\n").encode() * 4000
trials = {"SIGKILL": 0, "SIGTERM": 0}
recovered = 0
for trial in range(24):
    sig = signal.SIGKILL if trial % 3 else signal.SIGTERM
    os.chmod(closed, 0o755)
    with open(target, "wb") as f:
        f.write(earlier)
    os.chmod(closed, 0o555)
    for name in os.listdir(copies) if os.path.isdir(copies) else []:
        os.remove(os.path.join(copies, name))
    delay = random.Random(trial).random() * 0.02

    def copy_made(pid):
        if os.path.isdir(copies) and any(not n.startswith(".") for n in os.listdir(copies)):
            time.sleep(delay)
            return True
        return False

    code, hit, said = run_until([davka, table, "-o", target], env, copy_made, sig)
    if not hit:
        continue
    trials[sig.name] += 1
    now = read(target)
    kept = [read(os.path.join(copies, n)) for n in os.listdir(copies) if not n.startswith(".")]
    if sig == signal.SIGKILL:
        if now not in (earlier, new_csv):
            if earlier in kept:
                recovered += 1
            else:
                fail(f"kill {trial}: the file is damaged ({len(now or b'')} bytes) and no copy holds the earlier bytes")
    else:
        if now not in (earlier, new_csv):
            fail(f"SIGTERM {trial}: the file is neither the earlier nor the new one ({len(now or b'')} bytes)")
        if kept:
            fail(f"SIGTERM {trial}: a copy was left in {copies}")
    if hidden(closed):
        fail(f"{sig.name} {trial}: left {hidden(closed)} in the folder")
os.chmod(closed, 0o755)
for name, count in trials.items():
    if count == 0:
        fail(f"{name}: no rewrite was caught under way")
print("rewrites caught under way:", trials, "- killed half-written, earlier bytes in the copy:", recovered)

# 4. Without a place for the copy, the rewrite is refused and says why.
with open(target, "wb") as f:
    f.write(earlier)
os.chmod(closed, 0o555)
os.chmod(cache, 0o555)
result = subprocess.run([davka, table, "-o", target], env=dict(env, XDG_CACHE_HOME=os.path.join(cache, "zadna")),
                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
said = result.stderr.decode()
os.chmod(cache, 0o755)
os.chmod(closed, 0o755)
if result.returncode != 2 or "nelze zapsat: přístup odepřen." not in said:
    fail(f"no cache: exit {result.returncode}, said {said.strip()!r}")
if read(target) != earlier:
    fail("no cache: the file changed")

sys.exit(1 if failures else 0)
