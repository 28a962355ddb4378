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


def pair(figure, case, baseline, base_case, goal=None, fmt=seconds, per_line_unit="", scale=1.0):
    """A figure against its baseline, round by round. goal is an upper bound
    on the median ratio, or a (low, high) range for it; scale multiplies the
    ratio shown (a time per row times the rows' growth gives the time's)."""
    a, b = cases[case], cases[base_case]
    ratios = sorted(x / y * scale for x, y in zip(a, b))
    median = statistics.median(ratios)
    places = 2 if median >= 0.1 else 3
    ratio = f"{median:.{places}f}× ({ratios[0]:.{places}f}–{ratios[-1]:.{places}f})"
    if goal is None:
        met, goal_text = "—", "—"
    elif isinstance(goal, tuple):
        met = "yes" if goal[0] <= median <= goal[1] else "**no**"
        goal_text = f"{goal[0]:g}–{goal[1]:g}×"
    else:
        met = "yes" if median <= goal else "**no**"
        goal_text = f"≤ {goal:g}×"
    rows.append((figure, fmt(statistics.median(a)) + per_line_unit, baseline,
                 fmt(statistics.median(b)) + per_line_unit, ratio, goal_text, met))


def limit(figure, case, bound, bound_text, fmt):
    """A measured value against a fixed budget rather than a baseline."""
    a = cases[case]
    median = statistics.median(a)
    ratio = median / bound
    rows.append((figure, fmt(median) + f" ({fmt(min(a))}–{fmt(max(a))})", bound_text, fmt(bound), f"{ratio:.2f}×",
                 "≤ 1×", "yes" if ratio <= 1 else "**no**"))


# The goals are budgets a planner would notice; the other rows are figures
# kept to show where a budget's time or memory goes.
section("Number text (12 texts or values per operation; time per text)")
pair("`strToInt`", "strToInt", "`strtol`, same texts", "strtol")
pair("`strToFloat`", "strToFloat", "`strtold_l` (C locale), same texts", "strtold_l")
pair("`floatToStr`", "floatToStr", "`snprintf(\"%.17Le\")`, same values", "snprintf_17Le")
if "floatToStr/table" in cases:
    pair("`floatToStr`, the 187,740 figures the batch prints for the 18,774-row table (time per figure)",
         "floatToStr/table", "`snprintf(\"%.15Lg\")`, same figures", "snprintf_15Lg/table", 1.0)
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

floor_sizes = ("18774", "100k", "1M")
spelled = {"10k": "10,000", "18774": "18,774", "100k": "100,000", "1M": "1,000,000"}
if "batch_csv/100k" in cases:
    section("Batch (`kelvora-davka`) on the benchmark's table: every module, three scenarios a municipality, "
            "no warnings (time per row)")
    floor = "the floor's CSV (a plain program, the same bytes)"
    for n, goal in (("100k", 1.5), ("1M", 1.5), ("18774", None)):
        pair(f"CSV to CSV, {spelled[n]} rows", f"batch_csv/{n}", f"{floor}, {spelled[n]} rows", f"floor_csv/{n}",
             goal, per_line_unit="/row")
    for n, goal in (("100k", 2.0), ("1M", None), ("18774", None)):
        pair(f"CSV to XLSX + CSV, {spelled[n]} rows", f"batch_xlsx_csv/{n}", f"{floor}, {spelled[n]} rows",
             f"floor_csv/{n}", goal, per_line_unit="/row")
    pair("CSV to XLSX + CSV, 18,774 rows", "batch_xlsx_csv/18774",
         "the same rows through the model functions and number texts alone, no files (the bare models)",
         "batch_models_alone/18774", per_line_unit="/row")
    pair("explains: the bare models, 18,774 rows", "batch_models_alone/18774", f"{floor}, 18,774 rows",
         "floor_csv/18774", per_line_unit="/row")
    # Linear time: a ten times larger table takes 9 to 11 times as long; the
    # ratio of the times per row, times ten.
    for mode, name in (("batch_csv", "CSV to CSV"), ("batch_xlsx_csv", "CSV to XLSX + CSV")):
        pair(f"{name}, 100,000 rows, whole run", f"{mode}/100k", "the same, 10,000 rows", f"{mode}/10k", (9, 11),
             per_line_unit="/row", scale=10)
        pair(f"{name}, 1,000,000 rows, whole run", f"{mode}/1M", "the same, 100,000 rows (in the same rounds)",
             f"{mode}/100k_beside_1M", (9, 11), per_line_unit="/row", scale=10)
if "batch_peak/1M" in cases:
    section("Batch: peak memory (maximum resident set), each in a fresh process")
    for key, name in (("batch_peak", "CSV to CSV"), ("batch_peak_xlsx", "CSV to XLSX"),
                      ("batch_peak_pdf", "CSV to the PDF report (the report's process)"),
                      ("batch_peak_warnings", "CSV to CSV, a warning on every row")):
        if f"{key}/1M" in cases:
            pair(f"peak memory, {name}, 1,000,000 rows", f"{key}/1M", "the same, 100,000 rows", f"{key}/100k", 1.2,
                 fmt=mib)

if "compare_with/xlsx_csv/18774" in cases:
    section("Batch: the paired comparison of scenarios (Souhrn, Rozdíly) on the benchmark's 18,774 rows, "
            "6,258 municipalities in three scenarios (time per row)")
    pair("CSV to XLSX + CSV, the comparison against „výchozí“ included", "compare_with/xlsx_csv/18774",
         "the same run with the comparison left out (Souhrn and Rozdíly empty)", "compare_without/xlsx_csv/18774",
         1.1, per_line_unit="/row")
    pair("CSV to CSV, the comparison included (the CSV holds none of it)", "compare_with/csv/18774",
         "the same run with the comparison left out", "compare_without/csv/18774", 1.1, per_line_unit="/row")
    pair("explains: the comparison made once and handed to the files whole (difference rows held)",
         "compare_paired_once/xlsx_csv/18774", "the run with the comparison left out",
         "compare_without/xlsx_csv/18774", per_line_unit="/row")
    pair("explains: the same with the Rozdíly sheet left empty (pairing and Souhrn only)",
         "compare_souhrn_only/xlsx_csv/18774", "the run with the comparison left out",
         "compare_without/xlsx_csv/18774", per_line_unit="/row")
    pair("explains: the pairing alone (`summarize` over the run's ledger)", "compare_pairing/18774",
         "the run with the comparison left out", "compare_without/xlsx_csv/18774", per_line_unit="/row")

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

if "window_open/100k" in cases:
    section("Batch window on the benchmark's table of 100,000 rows")
    pair("opening and computing 100,000 rows in the window, time per row", "window_open/100k",
         "the command line writing the CSV (`kelvora-davka IN -o OUT.csv`), same table", "command_line_csv/100k",
         1.3, per_line_unit="/row")
if "window_bytes_per_row/100k" in cases:
    limit("what the window holds per row: its peak at 100,000 rows less its peak at 10,000, per row",
          "window_bytes_per_row/100k", 1024, "the budget", lambda v: f"{v:,.0f} B")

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
compared = [n for n in floor_sizes if f"floor_same_bytes/{n}" in cases]
if compared:
    same = all(cases[f"floor_same_bytes/{n}"][0] == 1 for n in compared)
    lines.append("The floor's CSV was compared with the batch's byte for byte in this run, at "
                 + ", ".join(f"{spelled[n]} rows" for n in compared) + ": "
                 + ("the same." if same else "**they differ**, so the rows against the floor mean nothing.")
                 )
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
    "- batch: `bench/bench_batch` (time per row; 7 interleaved rounds up to 100k rows, 3 for the",
    "  million rows beside 100k again), `bench/bench_batch memory` (two fresh processes of each size",
    "  in turn, one for the PDF report), `bench/bench_batch same` (the floor's bytes against the",
    "  batch's alone); the floor by itself is `bench/floor_csv IN.csv OUT.csv`",
    "- batch window: `bench/bench_batchwindow times kraj.csv` (5 interleaved rounds) and",
    "  `bench/bench_batchwindow memory kraj.csv` (three fresh processes of each size, in turn), with",
    "  `kraj.csv` made by `python3 ../../tests/batch/make_region.py kraj.csv`",
    "- the comparison of scenarios: `bench/bench_compare` (15 interleaved rounds; `bench/bench_compare 5` for five)",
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
