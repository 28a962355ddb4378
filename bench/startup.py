"""Start-up of Kelvora against a one-window program with one label and one
button, the two run in turn (A B A B ...), so that the machine's load
reaches both alike. Prints one JSON line per case, as bench/interleave.h
does.

Usage: startup.py BENCH_DIR KELVORA RUNS [DISPLAY]

- offscreen: time from starting the program to its window shown (the
  program reports the moment, see bench/startup_clock.h), and its peak
  memory (maximum resident set);
- with DISPLAY (an X server without a window manager, such as Xvfb): time
  from starting the real program to the X server mapping its window, seen
  from outside through Xlib; the program is then ended.
"""
import ctypes
import ctypes.util
import json
import os
import signal
import subprocess
import sys
import time


def report(name, key, values):
    print(json.dumps({"case": name, key: values}), flush=True)


def offscreen(program):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    start = time.monotonic_ns()
    proc = subprocess.Popen([program], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = status
    if status != 0 or not out.strip():
        sys.exit(f"{program} failed ({status})")
    shown = int(out.split()[0])
    return (shown - start) / 1e9, usage.ru_maxrss * 1024


class MapWatch:
    """Waits for the X server to map a top-level window."""

    MAP_NOTIFY = 19
    SUBSTRUCTURE_NOTIFY_MASK = 1 << 19

    def __init__(self, display):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.x.XPending.argtypes = [ctypes.c_void_p]
        self.x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.dpy = self.x.XOpenDisplay(display.encode())
        if not self.dpy:
            sys.exit(f"cannot open display {display}")
        self.x.XSelectInput(self.dpy, self.x.XDefaultRootWindow(self.dpy), self.SUBSTRUCTURE_NOTIFY_MASK)
        self.x.XFlush(self.dpy)
        self.event = (ctypes.c_long * 24)()

    def drain(self):
        while self.x.XPending(self.dpy):
            self.x.XNextEvent(self.dpy, self.event)

    def wait_for_map(self, timeout=20.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            while self.x.XPending(self.dpy):
                self.x.XNextEvent(self.dpy, self.event)
                if ctypes.cast(self.event, ctypes.POINTER(ctypes.c_int))[0] == self.MAP_NOTIFY:
                    return time.monotonic_ns()
            time.sleep(0.0002)
        return None


def resident_parts(program):
    """The program's resident memory once its window is shown, split into
    pages backed by files (code, fonts) and anonymous ones (heap, buffers)."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", KELVORA_BENCH_STAY="1")
    proc = subprocess.Popen([program], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    proc.stdout.readline()
    time.sleep(0.2)
    fields = {}
    with open(f"/proc/{proc.pid}/smaps_rollup") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 3 and parts[0].endswith(":"):
                fields[parts[0][:-1]] = int(parts[1]) * 1024
    proc.send_signal(signal.SIGTERM)
    proc.wait()
    return fields["Rss"] - fields["Anonymous"], fields["Anonymous"]


def mapped(watch, program, display):
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", KELVORA_BENCH_STAY="1")
    watch.drain()
    start = time.monotonic_ns()
    proc = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    shown = watch.wait_for_map()
    proc.send_signal(signal.SIGTERM)
    proc.wait()
    if shown is None:
        sys.exit(f"{program} never mapped a window on {display}")
    time.sleep(0.05)  # the server is done with the old window before the next one starts
    return (shown - start) / 1e9


def main():
    bench_dir, kelvora, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    display = sys.argv[4] if len(sys.argv) > 4 else None
    programs = {"kelvora": os.path.join(bench_dir, "startup_kelvora"),
                "label": os.path.join(bench_dir, "startup_label")}
    # The main window alone, to show what the module windows add.
    if os.path.exists(os.path.join(bench_dir, "startup_main")):
        programs["main"] = os.path.join(bench_dir, "startup_main")
    for name in programs:  # warm the page cache
        offscreen(programs[name])
    times = {name: [] for name in programs}
    peaks = {name: [] for name in programs}
    for _ in range(runs):
        for name, program in programs.items():
            seconds, peak = offscreen(program)
            times[name].append(seconds)
            peaks[name].append(peak)
    for name in programs:
        report(f"startup_offscreen/{name}", "seconds", times[name])
        report(f"startup_peak/{name}", "bytes", peaks[name])
    for name, program in programs.items():
        files, anonymous = resident_parts(program)
        report(f"startup_files/{name}", "bytes", [files])
        report(f"startup_anonymous/{name}", "bytes", [anonymous])
    if display:
        watch = MapWatch(display)
        real = {"kelvora": kelvora, "label": programs["label"]}
        for program in real.values():
            mapped(watch, program, display)
        mapped_times = {name: [] for name in real}
        for _ in range(runs):
            for name, program in real.items():
                mapped_times[name].append(mapped(watch, program, display))
        for name in real:
            report(f"startup_mapped/{name}", "seconds", mapped_times[name])


main()
