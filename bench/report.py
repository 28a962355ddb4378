"""Turns the raw results of scripts/bench.sh into docs/performance.md.

Usage: report.py RESULTS_DIR OUTPUT_MD

Every timed row is a figure beside its baseline from the same interleaved
run: the ratio is taken round by round (figure of round i / baseline of
round i), and the page gives the median of those ratios and their range.
"""
import datetime
import glob
import json
import os
import platform
import statistics
import subprocess
import sys

results, output = sys.argv[1], sys.argv[2]
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

cases = {}
for path in sorted(glob.glob(os.path.join(results, "*.jsonl"))):
    with open(path) as f:
        for line in f:
            if line.startswith("{"):
                record = json.loads(line)
                cases[record["case"]] = record.get("seconds") or record.get("bytes") or record.get("value")


def seconds(v):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6), ("ns", 1e-9)):
        if v >= scale:
            return f"{v / scale:.3g} {unit}"
    return f"{v * 1e9:.3g} ns"


def mib(v):
    return f"{v / 2**20:.1f} MiB"


def per_line(v):
    return f"{v:.1f} B"


rows = []  # (figure, value, baseline, baseline value, ratio text, goal text, met)


def section(title):
    rows.append(title)


def pair(figure, case, baseline, base_case, goal=None, fmt=seconds, per_line_unit=""):
    a, b = cases[case], cases[base_case]
    ratios = sorted(x / y for x, y in zip(a, b))
    median = statistics.median(ratios)
    places = 2 if median >= 0.1 else 3
    ratio = f"{median:.{places}f}× ({ratios[0]:.{places}f}–{ratios[-1]:.{places}f})"
    met = "—" if goal is None else ("yes" if median <= goal else "**no**")
    goal_text = "—" if goal is None else f"≤ {goal:g}×"
    rows.append((figure, fmt(statistics.median(a)) + per_line_unit, baseline,
                 fmt(statistics.median(b)) + per_line_unit, ratio, goal_text, met))


# The goals are budgets a planner would notice; the other rows are figures
# kept to show where a budget's time or memory goes.
section("Number text (12 texts or values per operation; time per text)")
pair("`strToInt`", "strToInt", "`strtol`, same texts", "strtol")
pair("`strToFloat`", "strToFloat", "`strtold_l` (C locale), same texts", "strtold_l")
pair("`floatToStr`", "floatToStr", "`snprintf(\"%.17Le\")`, same values", "snprintf_17Le")
if "guard" in cases:
    pair("explains: the x87 precision guard alone, once per text", "guard", "`strToFloat`, per text",
         "strToFloat")
    pair("explains: the same guard", "guard", "`floatToStr`, per value", "floatToStr")
    pair("`strToFloat`, the caller's x87 word at 53 bits (each guard sets the figures' word and gives it back)",
         "strToFloat/53bits", "`strToFloat`, at the word of start-up", "strToFloat")
    pair("`floatToStr`, the caller's x87 word at 53 bits", "floatToStr/53bits",
         "`floatToStr`, at the word of start-up", "floatToStr")

section("Saving the log with the Save button (time per line)")
for n in ("1k", "10k", "100k", "1M"):
    pair(f"Save button, {n} lines", f"save_button/{n}",
         f"encoding + `write` + `fsync` of the same text, {n}", f"save_plain/{n}", 1.5, per_line_unit="/line")
pair("Save button, 1M lines", "save_button/1M", "the same, 10k lines", "save_button/10k", 1.3,
     per_line_unit="/line")
for n in ("1k", "1M"):
    pair(f"explains: encoding + `write` + `fsync` into a new file, then `rename` over the old, {n}",
         f"save_replace/{n}", f"encoding + `write` + `fsync`, {n}", f"save_plain/{n}", per_line_unit="/line")

section("One `vysledek` append with its repaint, main window shown")
for n, goal in (("10k", None), ("100k", 1.2), ("1M", None)):
    pair(f"append + repaint, {n}-line log", f"append_shown/{n}", "the same, 1k-line log", "append_shown/1k", goal)

memory_lines = int(cases["memory/lines"][0])
memory_size = f"{memory_lines // 1000}k"
section(f"Log memory, {memory_size} lines of results (per line)")
pair(f"resident memory, {memory_size} lines appended by `vysledek`", "memory_appended/resident",
     f"a plain `QPlainTextEdit` in the log's place, {memory_size} lines by `appendPlainText`",
     "memory_plain/resident", 1.1, fmt=per_line)
pair("explains: allocated by malloc, the same log", "memory_appended/allocated", "the same, the plain editor",
     "memory_plain/allocated", fmt=per_line)
pair("explains: the log's text set in one piece (no undo history)", "memory_set/resident",
     "the plain editor, resident", "memory_plain/resident", fmt=per_line)
undo_records = cases["memory_appended/undo_steps"][0]
plain_undo_records = cases["memory_plain/undo_steps"][0]
text_bytes = cases["memory/text_bytes"][0]

if "pdf_per_page/1M" in cases:
    pages = int(cases["pdf_memory/pages"][0])
    section("PDF of the results log (the main window's PDF save, written to disk)")
    pair(f"PDF of a 1M-line log ({pages:,} pages), peak resident memory", "pdf_memory/peak_resident",
         "the same process with the log alone, resident", "pdf_memory/log_alone_resident", 1.3, fmt=mib)
    pair("PDF of a 1M-line log, time per page", "pdf_per_page/1M", "the same save of a 10-page log",
         "pdf_per_page/10", 1.3, per_line_unit="/page")

section("Setting the log's text (`TMemo::setText`, used by no window; time per line)")
for n in ("1k", "100k", "1M"):
    pair(f"`setText`, {n} lines", f"settext/{n}", "the same, 10k lines", "settext/10k", per_line_unit="/line")

if "batch_csv_to_xlsx_csv" in cases:
    section("Batch (`kelvora-davka`): 6,258 municipalities × 3 scenarios, every module (time per row)")
    pair("CSV to XLSX + CSV", "batch_csv_to_xlsx_csv",
         "the same rows through the model functions and number texts alone, no files", "batch_models_alone", 1.5,
         per_line_unit="/row")
if "batch_peak/200k" in cases:
    section("Batch: peak memory (maximum resident set), CSV to CSV, each in a fresh process")
    pair("200k rows", "batch_peak/200k", "the same, 20k rows", "batch_peak/20k", 1.2, fmt=mib)
if "batch_peak_xlsx/200k" in cases:
    section("Batch: peak memory (maximum resident set), CSV to XLSX, each in a fresh process")
    pair("200k rows", "batch_peak_xlsx/200k", "the same, 20k rows", "batch_peak_xlsx/20k", 1.2, fmt=mib)

if "window_open/18774" in cases:
    section("Batch window (`kelvora-davka-okno`, offscreen): the region's table repeated to 18,774 rows")
    pair("opening and computing in the window (worker thread, table shown), time per row", "window_open/18774",
         "the engine alone on the same table (`openTable` + `runBatch`, no files)", "engine_open/18774", 1.5,
         per_line_unit="/row")
    pair("scrolling one screenful down and painting it, 18,774 rows", "window_scroll/18774",
         "the same, 100 rows", "window_scroll/100", 1.2)
    big_pages = int(cases["report_pages/18774"][0])
    pair(f"PDF report, 18,774 rows ({big_pages:,} pages), time per page", "report_page/18774",
         "the same report of 60 rows (10 pages)", "report_page/10", 1.3, per_line_unit="/page")
if "report_peak/18774" in cases:
    pair("PDF report, 18,774 rows, peak resident memory of the process (table loaded, report written)",
         "report_peak/18774", "the same, 10-page report", "report_peak/10", 1.3, fmt=mib)
    pair("explains: what the report adds to the peak of the loaded table", "report_added/18774",
         "the same, 10-page report", "report_added/10", fmt=mib)

section("Start-up with all nine windows")
pair("to the main window shown, offscreen", "startup_offscreen/kelvora",
     "one window, one label, one button, offscreen", "startup_offscreen/label", 1.3)
if "startup_mapped/kelvora" in cases:
    pair("the real program until the X server maps its window (Xvfb)", "startup_mapped/kelvora",
         "one window, one label, one button, the same", "startup_mapped/label", 1.3)
pair("peak memory (maximum resident set), offscreen", "startup_peak/kelvora",
     "one window, one label, one button, offscreen", "startup_peak/label", 1.12, fmt=mib)
if "startup_offscreen/main" in cases:
    pair("explains: the same with the main window alone, none of the module windows, offscreen",
         "startup_offscreen/main", "one window, one label, one button, offscreen", "startup_offscreen/label")
    pair("explains: its peak memory", "startup_peak/main", "one window, one label, one button, offscreen",
         "startup_peak/label", fmt=mib)
if "startup_files/kelvora" in cases:
    pair("explains: resident pages of files (code, fonts), window shown", "startup_files/kelvora",
         "the same, one label, one button", "startup_files/label", fmt=mib)
    pair("explains: anonymous resident pages (heap, buffers), window shown", "startup_anonymous/kelvora",
         "the same, one label, one button", "startup_anonymous/label", fmt=mib)

rounds = {"numbers": len(cases["strToFloat"]), "save": len(cases["save_button/1M"]),
          "settext": len(cases["settext/1M"]), "append": len(cases["append_shown/1M"]),
          "memory": len(cases["memory_appended/resident"]), "pdf": len(cases.get("pdf_per_page/1M", [])),
          "startup": len(cases["startup_offscreen/kelvora"])}


def cpu_model():
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return platform.processor() or "unknown"


def qt_version():
    try:
        return subprocess.run(["dpkg-query", "-W", "-f=${Version}", "libqt6core6"], capture_output=True,
                              text=True).stdout or "unknown"
    except OSError:
        return "unknown"


with open(os.path.join(results, "loadavg")) as f:
    load = [float(x) for x in f.read().split()]

lines = [
    "# Performance",
    "",
    "Generated from one run of `bash scripts/bench.sh`, which builds the benchmarks (Release), runs each",
    "figure beside its baseline and writes this page. Within a program every round runs each case once,",
    "in turn (A B A B …), so that a change in the machine's load reaches a figure and its baseline",
    "alike; start-up runs the two programs in turn the same way. A ratio is taken round by round",
    "(figure of round *i* / baseline of round *i*): the table gives the median of those ratios and, in",
    "brackets, their lowest and highest. Values are medians over the rounds. Lower is better; a goal",
    "is met when the median ratio is within it.",
    "",
    f"Rounds: {rounds['numbers']} for the number texts, {rounds['save']} for saving, "
    f"{rounds['settext']} for `setText`, {rounds['append']} for appends, {rounds['memory']} builds of each",
    f"log for memory (each in a fresh process), {rounds['pdf']} for the PDF (its memory from one save),",
    f"{rounds['startup']} runs of each start-up program (offscreen, and again under Xvfb).",
    "",
    "| Figure | Value | Baseline | Baseline value | Ratio (range) | Goal | Met |",
    "|---|---|---|---|---|---|---|",
]
for row in rows:
    if isinstance(row, str):
        lines.append(f"| **{row}** | | | | | | |")
    else:
        lines.append("| " + " | ".join(row) + " |")
goals = [row for row in rows if not isinstance(row, str) and row[5] != "—"]
missed = [row for row in goals if row[6] != "yes"]
lines += ["", f"Goals met in this run: {len(goals) - len(missed)} of {len(goals)}."]
if missed:
    lines.append("Not met: " + "; ".join(f"{row[0]} ({row[4].split(' ')[0]} against {row[5]})" for row in missed)
                 + ". Why, below.")
lines += [
    "",
    f"Per line of the memory rows the text itself is {text_bytes:.0f} bytes (UTF-16); the undo history holds",
    f"{undo_records:.2f} records per line for the log and {plain_undo_records:.2f} for the plain editor, so that every",
    "append stays one step of Ctrl+Z in both.",
    "",
    "## Reproducing one figure",
    "",
    "In the build folder (`build/bench` by default, `KELVORA_BENCH_BUILD` moves it), with",
    "`QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8`:",
    "",
    "- number texts: `bench/bench_numbers`",
    "- saving, `setText`, appends: `bench/bench_log times save`, `… times settext`, `… times append`",
    "- log memory: `bench/bench_log memory` (builds each log in a fresh process of its own)",
    "- PDF: `bench/bench_pdf times` (3 interleaved rounds, each a million-line PDF and a 10-page one)",
    "  and `bench/bench_pdf memory` (a fresh process; the peak is read from `VmHWM` after",
    "  `clear_refs` set it back to what the log alone holds)",
    "- batch: `bench/bench_batch` (time per row, 7 interleaved rounds), `bench/bench_batch memory`",
    "  (three fresh processes of each size, in turn)",
    "- batch window: `bench/bench_batchwindow times kraj.csv` (5 interleaved rounds) and",
    "  `bench/bench_batchwindow memory kraj.csv` (three fresh processes of each size, in turn), with",
    "  `kraj.csv` made by `python3 ../../tests/batch/make_region.py kraj.csv`",
    "- start-up: `python3 ../../bench/startup.py bench kelvora 41 :81` (Xvfb on `:81`; without the",
    "  display argument, offscreen only)",
    "",
    "Each prints one JSON line per case with its time in every round; `bench/report.py` pairs them.",
    "",
    "## Machine",
    "",
    f"- CPU: {cpu_model()}, {os.cpu_count()} cores; other work was running on the machine at the same time",
    f"- load average at the end of the run: {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}",
    f"- system: {platform.system()} {platform.release()}, Qt {qt_version()}",
    f"- date: {datetime.date.today().isoformat()}",
    "",
]
notes = os.path.join(root, "bench", "performance-notes.md")
if os.path.exists(notes):
    with open(notes) as f:
        lines += [f.read().rstrip(), ""]
with open(output, "w") as f:
    f.write("\n".join(lines))
