#!/usr/bin/python3
"""Runs every benchmark of bench/ side by side with its peers and writes the report.

Each benchmark program prints one "figure value" line per figure. A benchmark here names its
programs (our side first, then its peers), the size it runs at, and the figures it shows.
The sides run in interleaved rounds, each round in a rotated order, every one in a process
of its own; a figure is the median over the rounds, its spread the lowest and highest
value, and every figure is shown as a ratio ours/peer, with the range of the ratio of the
rounds.

    bench/rounds.py <build dir> <report.md> <command> [--smoke]

--smoke runs every program once at a tiny size and writes no report: it only shows that
they all still build and run.
"""
import os
import re
import statistics
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

BUILD, REPORT, COMMAND = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]
SMOKE = "--smoke" in sys.argv[4:]


def program(path, *arguments):
    return [os.path.join(BUILD, "bench", path), *map(str, arguments)]


def run(command):
    """Runs one program in a scratch directory and returns its figures."""
    result = subprocess.run(command, capture_output=True, text=True, cwd=SCRATCH, timeout=900)
    if result.returncode != 0:
        sys.exit(f"bench: {' '.join(command)} failed ({result.returncode}):\n{result.stderr}")
    figures = {}
    for line in result.stdout.splitlines():
        name, value = line.split()
        figures[name] = float(value)
    return figures


class Benchmark:
    """Sides (name, command) run in `rounds` interleaved rounds; `rows` are the figures
    shown: (figure, what it is, unit, scale from the printed value)."""

    def __init__(self, title, what, sides, rounds, rows, smoke_sides=None):
        self.title, self.what, self.sides, self.rounds, self.rows = title, what, sides, rounds, rows
        self.smoke_sides = smoke_sides or sides

    def measure(self):
        sides = self.smoke_sides if SMOKE else self.sides
        rounds = 1 if SMOKE else self.rounds
        results = {name: [] for name, _ in sides}
        for round_ in range(rounds):
            shift = round_ % len(sides)
            for name, command in sides[shift:] + sides[:shift]:
                results[name].append(run(command))
        return results


class Together(Benchmark):
    """Sides that run at the same time, each in its own process: for figures taken at idle,
    where running side by side is the fairest interleaving."""

    def measure(self):
        sides = self.smoke_sides if SMOKE else self.sides
        results = {name: [] for name, _ in sides}
        rounds = 1 if SMOKE else self.rounds
        for _ in range(rounds):
            with ThreadPoolExecutor(len(sides)) as pool:
                for (name, _), figures in zip(sides, pool.map(run, [c for _, c in sides])):
                    results[name].append(figures)
        return results


class Windows(Benchmark):
    """The window programs, watched by WindowWatch: first `rounds` start-up rounds, in which
    each program is started alone and ended once its window is fully painted, in a rotated
    order; then `idle_rounds` rounds in which they are started one after another and left
    idle side by side, the order of the start alternating from round to round."""

    def __init__(self, title, what, programs, rounds, idle_rounds, rows, rss_after, idle):
        super().__init__(title, what, programs, rounds, rows)
        self.idle_rounds, self.rss_after, self.idle = idle_rounds, rss_after, idle

    def measure(self):
        rounds, idle_rounds = (1, 1) if SMOKE else (self.rounds, self.idle_rounds)
        rss_after, idle = (0.2, 0.3) if SMOKE else (self.rss_after, self.idle)
        results = {name: [] for name, _ in self.sides}

        def watch(order, *arguments):
            # WindowWatch names a program's figures by the side's place here: a side's name
            # may hold blanks.
            place = {name: i for i, (name, _) in enumerate(self.sides)}
            figures = run(program("WindowWatch", *arguments,
                                  *[f"{place[name]}={path}" for name, path in order]))
            for name, _ in self.sides:
                results[name].append({key.split(".", 1)[1]: value
                                      for key, value in figures.items()
                                      if key.split(".", 1)[0] == str(place[name])})

        for round_ in range(rounds):
            shift = round_ % len(self.sides)
            watch(self.sides[shift:] + self.sides[:shift], "start")
        for round_ in range(idle_rounds):
            watch(self.sides if round_ % 2 == 0 else self.sides[::-1], "idle", rss_after, idle)
        return results


VANTREL = os.path.join(BUILD, "Vantrel")

BENCHMARKS = [
    Benchmark(
        "Pump call on an empty queue",
        "`Application->ProcessMessages()` on the Qt backend against "
        "`QCoreApplication::processEvents()`, 1,000,000 calls each.",
        [("ours", program("pump/ours", 1_000_000)), ("Qt", program("pump/qt", 1_000_000))],
        5, [("ns_per_call", "one call", "ns", 1)],
        smoke_sides=[("ours", program("pump/ours", 1000)), ("Qt", program("pump/qt", 1000))]),
    Benchmark(
        "Stack check in the wait loop",
        "The question every message step asks before it dispatches, whether the stack is "
        "below the reserve, timed alone against the wait loop's pass it sits in (one "
        "`Application->ProcessMessages()` on an empty queue on the Qt backend), in "
        "alternating blocks, 1,000,000 of each. It has no peer in Qt: its share of the pass "
        "is the figure.",
        [("ours", program("stack_check/ours", 1_000_000))],
        5, [("ns_per_pass", "one pass (a pump call, check included)", "ns", 1),
            ("ns_per_check", "the stack check alone", "ns", 1),
            ("check_share_pct", "the check's share of a pass", "%", 1)],
        smoke_sides=[("ours", program("stack_check/ours", 1000))]),
    Benchmark(
        "Flood of posted messages",
        "1,000,000 clicks posted to a button and dispatched by one pump call, against "
        "1,000,000 `QEvent`s posted with `postEvent` and handled by `processEvents`.",
        [("ours", program("flood/ours", 1_000_000)), ("Qt", program("flood/qt", 1_000_000))],
        5, [("ns_per_message", "posting and dispatching one message", "ns", 1)],
        smoke_sides=[("ours", program("flood/ours", 1000)), ("Qt", program("flood/qt", 1000))]),
]
# (lines, rounds, timed adds per case for the peers): the peers' pump call grows with the
# log, so they time fewer adds at the larger sizes; ours times the default few hundred.
APPEND_RUNS = ((10_000, 5, 300), (100_000, 5, 100), (1_000_000, 3, 50), (10_000_000, 1, 10))
APPEND_SIZES = [lines for lines, _, _ in APPEND_RUNS]
for lines, rounds, peer_adds in APPEND_RUNS:
    BENCHMARKS.append(Benchmark(
        f"Appending {lines:,} log lines with the window shown",
        f"{lines:,} lines added to the program's event log in its shown window, then one "
        "pump call to bring the window up to date; then one line added and one pump call, "
        "the call timed (median), with the list at its top, where the new line lands below "
        "the visible rows, and right after the list was scrolled to its end and painted, "
        "where the new line lands in the room the last row leaves. Peers: a `QListWidget` "
        "and a `QListView` over a `QStringListModel`, both with uniform item sizes, of the "
        f"list box's size (timing {peer_adds} adds per case).",
        [("ours", program("append/ours", lines)),
         ("QListWidget", program("append/qt_list_widget", lines, peer_adds)),
         ("QStringListModel", program("append/qt_string_list_model", lines, peer_adds))],
        rounds,
        [("ns_per_line", "time per line (adds and one pump call)", "us", 1e-3),
         ("bytes_per_line", "memory per line (resident)", "bytes", 1),
         ("ns_pump_after_add", "one pump call after adding a line below the visible rows",
          "us", 1e-3),
         ("ns_pump_after_add_at_end", "one pump call after adding a line at the end in view",
          "us", 1e-3)],
        smoke_sides=[("ours", program("append/ours", 100, 5)),
                     ("QListWidget", program("append/qt_list_widget", 100, 5)),
                     ("QStringListModel", program("append/qt_string_list_model", 100, 5))]))
BENCHMARKS += [
    Benchmark(
        "SaveLog of 1,000,000 lines",
        "`TStrings::SaveToFile` of the event log against one `write()` of the same bytes "
        "held in one piece, each into a new file (median of 5 saves per round).",
        [("ours", program("savelog/ours", 1_000_000)),
         ("one write()", program("savelog/one_write", 1_000_000))],
        5, [("ms_per_save", "one save", "ms", 1), ("bytes", "file size", "MB", 1e-6)],
        smoke_sides=[("ours", program("savelog/ours", 100)),
                     ("one write()", program("savelog/one_write", 100))]),
    Together(
        "Timer accuracy over 60 s",
        "A 100 ms timer on an otherwise idle loop for 60 s: our `TTimer` against a precise "
        "and a coarse `QTimer`, the three programs running at the same time. Each tick is "
        "measured against its slot on the grid of whole periods from the timer's start (a "
        "coarse timer may come early, so the figures are distances). The drift is how far "
        "the timer's phase moved over the run: the median distance of the last ten ticks "
        "against that of the first ten, so that one late wake-up is latency, not drift.",
        [("ours", program("timers/ours", 60)),
         ("precise QTimer", program("timers/qt_timer", 60, "precise")),
         ("coarse QTimer", program("timers/qt_timer", 60, "coarse"))],
        1,
        [("ticks", "ticks", "", 1), ("ms_off_p50", "off its slot, p50", "ms", 1),
         ("ms_off_p99", "off its slot, p99", "ms", 1),
         ("ms_last_off", "last tick off its slot", "ms", 1),
         ("ms_drift", "drift (last ten ticks against the first ten)", "ms", 1)],
        smoke_sides=[("ours", program("timers/ours", 1)),
                     ("precise QTimer", program("timers/qt_timer", 1, "precise")),
                     ("coarse QTimer", program("timers/qt_timer", 1, "coarse"))]),
    Windows(
        "The window: start-up, idle CPU and memory",
        "The program (`build/Vantrel`) against a plain Qt window with the same controls (five "
        "buttons, two check boxes, a label and a list, at the same places in the same font) "
        "and a minimal Qt window with only a label, in each of which a 100 ms timer counts "
        "the label up, on a private X server without a window manager. Start-up, each program "
        "alone, 100 rounds: the time from the start of the process until its window is mapped, "
        "and until its first full paint, when every pixel of the window has been drawn since "
        "it was mapped, as the X server's Damage extension reports the drawing. Then 5 rounds "
        "side by side: resident memory after 5 s idle, then CPU time over the next 30 s.",
        [("ours", VANTREL),
         ("same controls", os.path.join(BUILD, "bench/window/qt_same_controls")),
         ("label only", os.path.join(BUILD, "bench/window/qt_minimal_window"))],
        # A start is a tenth of a second, and its medians move by some percent between runs
        # of 30 rounds on a busy machine: a hundred rounds cost a minute.
        100, 5,
        [("ms_to_map", "start to mapped window", "ms", 1),
         ("ms_to_full_paint", "start to first full paint", "ms", 1),
         ("rss_bytes", "resident memory after 5 s idle", "MiB", 1 / 2**20),
         ("cpu_percent", "CPU at idle over 30 s", "% of a core", 1)],
        rss_after=5, idle=30),
    Benchmark(
        "Function1",
        "One run of `Function1` through a Timer1 tick of the real form (check box off) "
        "against the same computation over a fresh anonymous 256 MiB mapping, which pays "
        "the kernel's zeroing of every page: with transparent huge pages (aligned and "
        "advised, the least zeroing can cost) and with 4 KiB pages (a plain mapping, what "
        "`new[]` gets). Median of 5 runs (3 for 4 KiB pages) per round, after one.",
        [("ours", program("function1/ours", 5)),
         ("huge pages", program("function1/fresh_mapping", 5, "huge")),
         ("4 KiB pages", program("function1/fresh_mapping", 3, "small"))],
        5, [("ms_per_run", "one run", "ms", 1)],
        smoke_sides=[("ours", program("function1/ours", 1)),
                     ("huge pages", program("function1/fresh_mapping", 1, "huge")),
                     ("4 KiB pages", program("function1/fresh_mapping", 1, "small"))]),
    Benchmark(
        "The call-stack window's cost",
        "The program with its \"Call stack\" window open (`--stack-view`, ours) against the "
        "same program without it, each for 10 s after \"Timer ON\" with the check box off, "
        "its window shown: the median run of `Function1` and the rate at which the "
        "heartbeat counts up. Target: within 3% of the run without the window.",
        [("ours", program("stack_view/ours", 10, "view")),
         ("without the view", program("stack_view/ours", 10))],
        # The median run of Function1 moves by some percent from one process to the next, as
        # far as the target allows, so it takes nine rounds.
        9, [("ms_function1", "one run of Function1", "ms", 1),
            ("heartbeat_per_s", "heartbeat", "counts per s", 1)],
        smoke_sides=[("ours", program("stack_view/ours", 1, "view")),
                     ("without the view", program("stack_view/ours", 1))]),
]


def number(value):
    if value == 0:
        return "0"
    magnitude = abs(value)
    if magnitude >= 100:
        return f"{value:,.0f}"
    if magnitude >= 10:
        return f"{value:.1f}"
    if magnitude >= 1:
        return f"{value:.2f}"
    return f"{value:.3g}"


def ratio(ours, peer):
    return ours / peer if peer else float("nan")


def section(benchmark, results):
    names = [name for name, _ in benchmark.sides]
    peers = names[1:]
    lines = [f"## {benchmark.title}", "", benchmark.what, ""]
    # A benchmark without peers (a part against the whole it sits in) has no ratio columns.
    header = "| " + " | ".join(["figure", *names, *(f"ours/{peer}" for peer in peers)]) + " |"
    lines += [header, "|" + "---|" * (1 + len(names) + len(peers))]
    summary = []
    for figure, what, unit, scale in benchmark.rows:
        cells = []
        medians = {}
        # A figure is taken in the rounds that measure it, which may be some of them.
        for name in names:
            values = [r[figure] * scale for r in results[name] if figure in r]
            medians[name] = statistics.median(values)
            spread = f" ({number(min(values))}-{number(max(values))})" if len(values) > 1 else ""
            cells.append(f"{number(medians[name])}{spread}")
        ratios = []
        for peer in peers:
            per_round = [ratio(o[figure], p[figure])
                         for o, p in zip(results["ours"], results[peer]) if figure in o]
            r = ratio(medians["ours"], medians[peer])
            spread = (f" ({min(per_round):.2f}-{max(per_round):.2f})"
                      if len(per_round) > 1 else "")
            ratios.append(f"**{r:.3g}**{spread}")
            summary.append((f"{benchmark.title}: {what}", peer, r))
        unit_text = f" ({unit})" if unit else ""
        lines.append("| " + " | ".join([f"{what}{unit_text}", *cells, *ratios]) + " |")
    return lines + [""], summary


def median_of(results, side, figure):
    """The median of a figure over the rounds of one side that measure it."""
    return statistics.median(x[figure] for x in results[side] if figure in x)


def verdict(met):
    return "met" if met else "missed"


def targets(results_by_title):
    """The targets the benchmarks keep: SaveLog against one write(), the timer, the log's
    add at every length, the window's start-up and idle CPU against the same controls, and
    the call-stack window's cost."""
    lines = ["## Targets", ""]
    save = results_by_title["SaveLog of 1,000,000 lines"]
    r = ratio(median_of(save, "ours", "ms_per_save"), median_of(save, "one write()", "ms_per_save"))
    lines.append(f"- SaveLog of 1,000,000 lines, at most 1.2 times one `write()`: "
                 f"{r:.2f} ({verdict(r <= 1.2)}).")
    timer = results_by_title["Timer accuracy over 60 s"]["ours"][0]
    met = abs(timer["ticks"] - 600) <= 1 and abs(timer["ms_drift"]) <= 5
    lines.append(f"- 100 ms timer over 60 s, 600 +/- 1 ticks and at most 5 ms of drift: "
                 f"{timer['ticks']:.0f} ticks, {timer['ms_drift']:.2f} ms ({verdict(met)}).")
    appends = {size: results_by_title[f"Appending {size:,} log lines with the window shown"]
               for size in APPEND_SIZES}
    for figure, what, most in (("ns_pump_after_add", "below the visible rows", 50),
                               ("ns_pump_after_add_at_end", "at the end in view", 200)):
        micros = {n: median_of(results, "ours", figure) / 1000 for n, results in appends.items()}
        worst = max(micros.values())
        lines.append(f"- one pump call after adding a line {what}, at most {most} us at every "
                     f"length: at most {worst:.1f} us ({verdict(worst <= most)}).")
        flat = micros[APPEND_SIZES[-1]] / micros[APPEND_SIZES[0]]
        lines.append(f"- the same at {APPEND_SIZES[-1]:,} lines, at most 1.5 times the figure at "
                     f"{APPEND_SIZES[0]:,}: {flat:.2f} ({verdict(flat <= 1.5)}).")
    per_line = median_of(appends[1_000_000], "ours", "bytes_per_line")
    lines.append(f"- memory per line at 1,000,000 lines, at most 60 bytes: {per_line:.1f} "
                 f"({verdict(per_line <= 60)}).")
    window = results_by_title["The window: start-up, idle CPU and memory"]
    for figure, what in (("ms_to_map", "start to mapped window"),
                         ("ms_to_full_paint", "start to first full paint"),
                         ("cpu_percent", "CPU at idle over 30 s")):
        r = ratio(median_of(window, "ours", figure), median_of(window, "same controls", figure))
        lines.append(f"- {what}, at most 1.0 times the same controls in plain Qt: {r:.3f} "
                     f"({verdict(r <= 1.0)}).")
    view = results_by_title["The call-stack window's cost"]
    shares = {figure: ratio(median_of(view, "ours", figure),
                            median_of(view, "without the view", figure))
              for figure in ("ms_function1", "heartbeat_per_s")}
    met = shares["ms_function1"] <= 1.03 and shares["heartbeat_per_s"] >= 0.97
    lines.append(f"- the call-stack window, Function1 and the heartbeat within 3% of the run "
                 f"without it: {shares['ms_function1']:.3f} and {shares['heartbeat_per_s']:.3f} "
                 f"({verdict(met)}).")
    return lines + [""]


def main():
    loads = [open("/proc/loadavg").read().split()[:3]]
    started = time.time()
    results_by_title = {}
    for benchmark in BENCHMARKS:
        print(f"bench: {benchmark.title}", flush=True)
        results_by_title[benchmark.title] = benchmark.measure()
    loads.append(open("/proc/loadavg").read().split()[:3])
    if SMOKE:
        print(f"bench: all {len(BENCHMARKS)} benchmarks ran once at a tiny size")
        return
    machine = os.environ.get("BENCH_MACHINE", "").strip().splitlines()
    out = ["# Performance side by side with plain Qt", "",
           "Produced by one command, from the repository's root:", "", "```sh", COMMAND, "```",
           "", "## Machine", ""]
    out += [f"- {line}" for line in machine]
    out += [f"- load average (1, 5, 15 min) at the start: {', '.join(loads[0])}; "
            f"at the end: {', '.join(loads[1])}",
            f"- run took {time.time() - started:.0f} s", "",
            "## How to read it", "",
            "Every program runs in a process of its own; the sides of a benchmark run in "
            "interleaved rounds, each round in a rotated order (the idle figures run side by "
            "side at the same time). A cell is the median over the rounds, with the lowest "
            "and highest value in brackets. Every figure is given as the ratio ours/peer of "
            "the medians, with the range of the rounds' ratios in brackets: below 1 means "
            "less time, memory or lateness than the peer.", ""]
    summary = []
    for benchmark in BENCHMARKS:
        lines, rows = section(benchmark, results_by_title[benchmark.title])
        out += lines
        summary += rows
    out += targets(results_by_title)
    out += ["## Every ratio", "", "| figure | peer | ours/peer |", "|---|---|---|"]
    out += [f"| {what} | {peer} | {r:.3g} |" for what, peer, r in summary]
    out += page_section()
    with open(REPORT, "w") as report:
        report.write("\n".join(out) + "\n")
    print(f"bench: wrote {REPORT}")


def page_section():
    """The page's figures, which bench/web/run.sh writes into the report: kept as they are."""
    try:
        text = open(REPORT).read()
    except FileNotFoundError:
        return []
    found = re.search(r"^## In a browser page\n.*?(?=^## |\Z)", text, re.S | re.M)
    return ["", found.group(0).rstrip()] if found else []


SCRATCH = os.path.join(BUILD, "bench", "scratch")
os.makedirs(SCRATCH, exist_ok=True)
main()
