"""Runs Debian's Orca for a test: its debug log written line by line, and
only the Orcas on this test's own session bus counted as another one.

Orca writes its debug file through Python's default buffer and never
flushes it, so what it said would land in the log steps later, and its end
would be lost when it is stopped. And Orca refuses to start while any other
Orca of the same user runs, even one on another display and bus (another
test, or a planner's own screen reader).

Usage: orca_run.py DEBUG_LOG [orca's options]
"""

import builtins
import os
import subprocess
import sys

ORCA = os.environ.get("KEL_ORCA", "/usr/bin/orca")
log_path = sys.argv[1]

real_open = builtins.open


def line_buffered_open(file, mode="r", *args, **kwargs):
    if file == log_path and "w" in mode:
        return real_open(file, mode, buffering=1, encoding="utf-8", errors="replace")
    return real_open(file, mode, *args, **kwargs)


builtins.open = line_buffered_open


def bus_of(pid):
    try:
        with real_open(f"/proc/{pid}/environ", "rb") as f:
            for entry in f.read().split(b"\0"):
                if entry.startswith(b"DBUS_SESSION_BUS_ADDRESS="):
                    return entry.split(b"=", 1)[1].decode()
    except OSError:
        pass
    return None


def other_orcas_on_this_bus():
    found = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True, text=True).stdout
    mine = os.environ.get("DBUS_SESSION_BUS_ADDRESS")
    return [int(p) for p in found.split() if int(p) != os.getpid() and bus_of(int(p)) == mine]


with real_open(ORCA) as f:
    source = f.read()
launcher = {"__name__": "orca_launcher", "__file__": ORCA}
exec(compile(source, ORCA, "exec"), launcher)
launcher["otherOrcas"] = other_orcas_on_this_bus
sys.argv = [ORCA, "--debug-file", log_path, *sys.argv[2:]]
sys.exit(launcher["main"]())
