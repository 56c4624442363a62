#!/usr/bin/env python3
"""Times vellorin-cli against find, fd and the project's reference walker on
folder trees, on several CPU sets, and measures the CLI's peak memory.

    python3 bench/run_bench.py [TREE...] [--runs N] [--cpus SETS] [--memory TREE...]
                               [--fields TREE...] [--depth CHAIN...] [--stack CHAIN...]

Every command does the same work: every name below TREE that matches "*.mp3",
letter case ignored (find and the CLI also take each one's size):

    vellorin-cli -r -q -m '*.mp3' TREE
    find TREE -iname '*.mp3' -printf '%s %P\\n'
    fdfind -u -i -g '*.mp3'            (run in TREE)
    vellorin-ref-walker '*.mp3' TREE   (bench/ref_walker.cpp)

The CLI is $VELLORIN_CLI, else build/cli/vellorin-cli of this checkout; fd is
$VELLORIN_FD, else fdfind or fd from PATH (left out when there is none); the
reference walker is $VELLORIN_REF, else vellorin-ref-walker beside the CLI
(left out when there is none).

--cpus lists the CPU sets, separated by spaces: "all" (every CPU this runner
may use) or a taskset list such as "0,1" or "0". The default is "all 0,1 0".
The runner pins itself to the set before it starts a command, so the command
and its threads run there as under `taskset -c SET`, and the CLI takes its
worker count from it.

After one untimed run of each command on each tree (which warms the cache and
checks that the CLI's index, the reference's and fd list exactly what find
prints, and that the reference lists the CLI's entries in the same order), RUNS rounds
run every command on every tree and CPU set, the order of the commands rotated
every round. Each run is timed from spawn to exit; the index file is deleted
after each CLI or reference run, outside its time. Ratios are taken per round
against the find run (and for the CLI against the reference run) of the same
tree and CPU set; the table shows their median, and for the CLI its slowest
run against its median.

--fields names trees on which the CLI runs RUNS more rounds on each CPU set,
each round with the default template and with each of TEMPLATES (every field
and filter, three filters on one line, the CSV and the HTML preset), their
order rotated every round: each template's median per-round ratio to the
default template against TEMPLATE_TARGETS (1.15 × on more than 2 CPUs, 1.05 ×
on 2), and its peak RSS against the 32 MiB target.

--depth names chains of folders (made by gen_chain.py) that the CLI walks RUNS
times each on every CPU this runner may use, `-q -r --stdout` with the template
"%0": its median time and peak RSS, each per level, against the 30,000-level
target (2 s and 64 MiB) scaled to the chain's depth. --stack names chains the
CLI walks once more under a 64 KiB stack (`prlimit --stack=65536`), which must
end in success.

--start times the CLI's whole process on an empty folder (`vellorin-cli -q -m
'*.mp3' FOLDER`, no settings file) against the reference walker's, 60 pairs
in turn after 3 that are not counted: the median of the per-pair ratios
against START_TARGET.

--memory names trees on which the CLI runs once more with the default template
and once with the template "%0", on every CPU this runner may use, for its peak
RSS (GNU time's %M) against the 32 MiB target. The peaks of the timed runs are
shown as well.

Everything runs with LC_ALL=C.UTF-8, standard input from /dev/null and standard
output to /dev/null. Exit status: 0 when every run succeeded and the work
matched (whatever the targets say), 1 otherwise, 2 on a usage error.
"""

import argparse
import os
import re
import shutil
import statistics
import sys
import tempfile
import time
from pathlib import Path

MASK = "*.mp3"
MIB = 1 << 20
MEMORY_TARGET = 32 * MIB
GNU_TIME = "/usr/bin/time"
BIG_TREE = 1_000_000  # files from which the 1M tree's speed target applies
# The templates timed against the default one with --fields: every field once
# and every filter; one line of three filters; the CSV and HTML presets of the
# options window (settings/template_presets.cpp).
TEMPLATES = {
    "fields": "%{name|html};%{dir|csv};%{ext};%{path|json};%{size};%{date};%{time}",
    "filters": "%{name|html};%{dir|csv};%{path|json};%{size};%{date} %{time}",
    "csv": "Имя;Папка;Размер;Дата\r\n%{name|csv};%{dir|csv};%{size};%{date}",
    "html": "<!DOCTYPE html>\r\n<html lang=\"ru\">\r\n<head>\r\n<meta charset=\"UTF-8\">\r\n"
            "<title>Индекс для \"%1\"</title>\r\n<style>table{border-collapse:collapse}"
            "td,th{border:1px solid #999;padding:2px 6px}td.n{text-align:right}</style>\r\n"
            "</head>\r\n<body>\r\n<table>\r\n<tr><th>Имя</th><th>Папка</th><th>Размер</th>"
            "<th>Дата</th><th>Время</th></tr>\r\n<tr><td>%{name|html}</td><td>%{dir|html}</td>"
            "<td class=\"n\">%{size}</td><td>%{date}</td><td>%{time}</td></tr>\r\n</table>\r\n"
            "<p>Общий размер: %8, количество: %9</p>\r\n</body>\r\n</html>",
}
# Each template's time against the default template's, by the number of CPUs
# (3 standing for more); on one CPU the ratio is shown, to be compared with an
# earlier build's.
TEMPLATE_TARGETS = {2: 1.05, 3: 1.15}
# The depth target: this many levels within these seconds and bytes, scaled
# to each chain's depth; and the stack a chain is walked on.
DEPTH_LEVELS, DEPTH_SECONDS, DEPTH_BYTES = 30_000, 2.0, 64 * MIB
SMALL_STACK = 64 * 1024
# The CLI's start on an empty folder against the reference walker's.
START_TARGET, START_PAIRS, START_UNCOUNTED = 1.5, 60, 3


# The CLI against the reference walker, by the number of CPUs (none on more),
# and its slowest run against its median on 2 CPUs.
REFERENCE_TARGETS = {1: 1.03, 2: 1.05}
SLOWEST_TARGET = 1.6


def speed_target(count, files):
    """The ratio × find the CLI must reach: by the number of CPUs, and on every
    CPU by the size of the tree."""
    if count == 1:
        return 0.75
    if count == 2:
        return 0.45
    return 0.13 if files >= BIG_TREE else 0.15


# The CLI's summary and the default template's lines around the entries. Output
# is read as UTF-8 with surrogate escapes, so names that are not valid UTF-8
# compare byte for byte with find's.
SUMMARY = re.compile(r"обработано (-?\d+) файлов и (-?\d+) папок\.\r?\n"
                     r"Данные записаны в файл (.*?)\r?\n?\Z")
HEADER = "Индекс для "
TOTALS = re.compile(r"Общий размер: (.*?), Количество: (-?\d+)\Z")


def text(data):
    return data.decode("utf-8", "surrogateescape")


def fail(message):
    print(f"run_bench: {message}", file=sys.stderr)
    sys.exit(1)


class Runner:
    """Starts commands under GNU time, pinned to a CPU set."""

    def __init__(self, scratch):
        self.scratch = scratch
        self.all_cpus = sorted(os.sched_getaffinity(0))
        self.env = dict(os.environ, LC_ALL="C.UTF-8")

    def cpu_set(self, cpu_list):
        if cpu_list == "all":
            return set(self.all_cpus)
        cpus = set()
        for part in cpu_list.split(","):
            first, _, last = part.partition("-")
            cpus.update(range(int(first), int(last or first) + 1))
        if not cpus <= set(self.all_cpus):
            raise ValueError(f"CPU set {cpu_list} is not within the CPUs this runner may use")
        return cpus

    def run(self, argv, cpus, cwd=None, capture=False):
        """Runs argv to its end on cpus with stdin from /dev/null; returns (wall
        seconds, peak RSS in bytes). With capture, stdout goes to scratch/out.

        The peak comes from GNU time and not from this process's wait4: a child
        spawned from here starts out sharing this process's memory, and the
        kernel counts that high-water mark into the child's peak."""
        out = os.path.join(self.scratch, "out") if capture else os.devnull
        rss_path = os.path.join(self.scratch, "rss")
        actions = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
                   (os.POSIX_SPAWN_OPEN, 1, out, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)]
        timed = [GNU_TIME, "-f", "%M", "-o", rss_path, *argv]
        os.sched_setaffinity(0, cpus)
        here = os.getcwd()
        try:
            if cwd:
                os.chdir(cwd)
            start = time.perf_counter()
            pid = os.posix_spawn(GNU_TIME, timed, self.env, file_actions=actions)
            _, status, _ = os.wait4(pid, 0)
            wall = time.perf_counter() - start
        finally:
            os.chdir(here)
            os.sched_setaffinity(0, self.all_cpus)
        code = os.waitstatus_to_exitcode(status)
        if code != 0:
            fail(f"exit status {code}: {' '.join(argv)}")
        return wall, int(Path(rss_path).read_text().split()[-1]) * 1024

    def output(self):
        return text(Path(self.scratch, "out").read_bytes())


def check_same_work(index_text, summary, find_output):
    """Compares the index (default template: a header line, one line per entry,
    then the totals line) and the summary with find's "%s %P" lines; returns the
    faults found."""
    found = [line.split(" ", 1) for line in find_output.split("\n") if line]
    paths = sorted(path for _, path in found)
    total = sum(int(size) for size, _ in found)
    faults = []
    match = SUMMARY.search(summary)
    if not match:
        faults.append(f"the summary was not understood: {summary!r}")
    elif int(match.group(1)) != len(paths):
        faults.append(f"the summary counts {match.group(1)} files, find prints {len(paths)}")
    lines = index_text.split("\r\n")
    # The totals line is the last one of its form: no entry ends like it, an
    # entry's name ends in ".mp3".
    ends = [i for i, line in enumerate(lines) if i > 0 and TOTALS.match(line)]
    if not lines[0].startswith(HEADER) or not ends:
        return faults + ["the index does not have the default template's layout"]
    entries, totals = sorted(lines[1:ends[-1]]), TOTALS.match(lines[ends[-1]])
    if entries != paths:
        missing, extra = len(set(paths) - set(entries)), len(set(entries) - set(paths))
        faults.append(f"the index lists {len(entries)} names, find prints {len(paths)} "
                      f"({missing} of find's are missing, {extra} are not find's)")
    if int(re.sub(r"\D", "", totals.group(1)) or -1) != total or int(totals.group(2)) != len(paths):
        faults.append(f"the index's totals line {lines[ends[-1]]!r} is not find's "
                      f"{total} bytes in {len(paths)} files")
    return faults


class Tree:
    def __init__(self, root, runner, cli):
        self.root = os.path.abspath(root)
        self.label = os.path.basename(self.root.rstrip("/")) or self.root
        self.index = Path(self.root) / f"(index) {self.label}.txt"
        self.runner = runner
        self.cli = cli
        self.index.unlink(missing_ok=True)  # an index left there would be listed
        (Path(self.root) / f"(reference) {self.label}.txt").unlink(missing_ok=True)

    def counts(self):
        """(files, folders) below the root, from one untimed find."""
        self.runner.run(["find", self.root, "-mindepth", "1", "-printf", "%y\\n"],
                        self.runner.all_cpus, capture=True)
        kinds = self.runner.output().split()
        folders = kinds.count("d")
        return len(kinds) - folders, folders

    def run_cli(self, cpus, extra=(), capture=False):
        """One CLI run; the index it wrote is measured and deleted after the
        time is taken. Returns (wall, peak RSS, index size, summary)."""
        wall, rss = self.runner.run([self.cli, "-r", "-q", *extra, "-m", MASK, self.root], cpus,
                                    capture=capture)
        summary = self.runner.output() if capture else ""
        if not self.index.is_file():
            fail(f"the CLI wrote no index file at {self.index}")
        size = self.index.stat().st_size
        return wall, rss, size, summary

    def take_index(self):
        content = text(self.index.read_bytes())
        self.index.unlink()
        return content

    def run_reference(self, ref, cpus):
        """One reference run; returns (wall, its output's text), the output
        deleted."""
        wall, _ = self.runner.run([ref, MASK, self.root], cpus)
        output = Path(self.root) / f"(reference) {self.label}.txt"
        content = text(output.read_bytes())
        output.unlink()
        return wall, content


def main():
    parser = argparse.ArgumentParser(description="Times vellorin-cli against find and fd.")
    parser.add_argument("trees", nargs="*", help="trees to index, e.g. made by gen_tree.py")
    parser.add_argument("--runs", type=int, default=7, help="timed rounds (7)")
    parser.add_argument("--cpus", default="all 0,1 0", help='CPU sets ("all 0,1 0")')
    parser.add_argument("--memory", nargs="*", default=[], metavar="TREE",
                        help="trees for the peak-memory runs with both templates")
    parser.add_argument("--fields", nargs="*", default=[], metavar="TREE",
                        help="trees for the every-field template against the default one")
    parser.add_argument("--depth", nargs="*", default=[], metavar="CHAIN",
                        help="chains of folders (gen_chain.py) for time and memory per level")
    parser.add_argument("--stack", nargs="*", default=[], metavar="CHAIN",
                        help="chains walked once under a 64 KiB stack")
    parser.add_argument("--start", action="store_true",
                        help="the start on an empty folder against the reference walker")
    args = parser.parse_args()
    if args.runs < 1:
        parser.error("--runs must be at least 1")
    if not (args.trees or args.memory or args.fields or args.depth or args.stack or args.start):
        parser.error("nothing to measure: name a tree or a chain")
    for root in args.trees + args.memory + args.fields + args.depth + args.stack:
        if not os.path.isdir(root):
            parser.error(f"{root} is not a folder")
    default_cli = Path(__file__).resolve().parent.parent / "build" / "cli" / "vellorin-cli"
    cli = os.path.abspath(os.environ.get("VELLORIN_CLI") or default_cli)
    if not os.access(cli, os.X_OK):
        parser.error(f"no CLI at {cli} (build it, or set VELLORIN_CLI)")
    if not os.access(GNU_TIME, os.X_OK):
        parser.error(f"{GNU_TIME} is missing (Debian package \"time\")")
    fd = os.environ.get("VELLORIN_FD") or shutil.which("fdfind") or shutil.which("fd")
    ref = os.path.abspath(os.environ.get("VELLORIN_REF") or
                          Path(cli).parent / "vellorin-ref-walker")
    if not os.access(ref, os.X_OK):
        ref = None

    with tempfile.TemporaryDirectory(prefix="run_bench.") as scratch:
        runner = Runner(scratch)
        try:
            cpu_sets = [(cpu_list, runner.cpu_set(cpu_list)) for cpu_list in args.cpus.split()]
        except ValueError as error:
            parser.error(str(error))
        trees = [Tree(root, runner, cli) for root in args.trees]
        try:
            return measure(args, runner, trees, cpu_sets, fd, cli, ref)
        finally:
            for tree in trees:
                tree.index.unlink(missing_ok=True)  # a failed run leaves no index behind


def entries(index_text):
    """The entry lines of an index in the default template's layout, in order."""
    lines = index_text.split("\r\n")
    ends = [i for i, line in enumerate(lines) if i > 0 and TOTALS.match(line)]
    return lines[1:ends[-1]] if ends else None


def measure(args, runner, trees, cpu_sets, fd, cli, ref):
    every = runner.all_cpus
    load_before = os.getloadavg()[0]
    faults = []
    sizes = {}
    for tree in trees:
        sizes[tree.label] = tree.counts()
        # Warm-up, and the check that every command did the same work.
        _, _, _, summary = tree.run_cli(every, capture=True)
        index_text = tree.take_index()
        runner.run(["find", tree.root, "-iname", MASK, "-printf", "%s %P\\n"], every, capture=True)
        find_output = runner.output()
        faults += [f"{tree.label}: {f}" for f in check_same_work(index_text, summary, find_output)]
        if ref:
            _, ref_text = tree.run_reference(ref, every)
            # The reference has no summary: the CLI's stands in for the count.
            faults += [f"{tree.label}: reference: {f}"
                       for f in check_same_work(ref_text, summary, find_output)]
            if entries(ref_text) != entries(index_text):
                faults.append(f"{tree.label}: the reference lists the entries in another order")
        if fd:
            runner.run([fd, "-u", "-i", "-g", MASK], every, cwd=tree.root, capture=True)
            fd_names = sorted(line for line in runner.output().split("\n") if line)
            find_names = sorted(line.split(" ", 1)[1] for line in find_output.split("\n") if line)
            if fd_names != find_names:
                faults.append(f"{tree.label}: fd lists {len(fd_names)} names, find {len(find_names)}")

    commands = ["cli", "find"] + (["fd"] if fd else []) + (["ref"] if ref else [])
    times = {}   # (tree, cpu cpu_list, command) -> [seconds]
    peaks = {}   # (tree, cpu cpu_list) -> [bytes] of the CLI
    for round_no in range(args.runs):
        for tree in trees:
            for cpu_list, cpus in cpu_sets:
                shift = round_no % len(commands)
                for name in commands[shift:] + commands[:shift]:
                    if name == "cli":
                        wall, rss, _, _ = tree.run_cli(cpus)
                        tree.index.unlink()
                        peaks.setdefault((tree.label, cpu_list), []).append(rss)
                    elif name == "ref":
                        wall, _ = tree.run_reference(ref, cpus)
                    elif name == "find":
                        wall, _ = runner.run(
                            ["find", tree.root, "-iname", MASK, "-printf", "%s %P\\n"], cpus)
                    else:
                        wall, _ = runner.run([fd, "-u", "-i", "-g", MASK], cpus, cwd=tree.root)
                    times.setdefault((tree.label, cpu_list, name), []).append(wall)

    memory = []
    for root in args.memory:
        tree = Tree(root, runner, cli)
        with tempfile.NamedTemporaryFile("w", prefix="run_bench.", suffix=".txt") as template:
            template.write("%0")
            template.flush()
            for label, extra in (("default", ()), ('"%0"', ("-t", template.name))):
                _, rss, size, _ = tree.run_cli(every, extra)
                tree.index.unlink()
                memory.append((tree.label, label, rss, size))

    fields = [result for root in args.fields
              for result in measure_fields(args, runner, cpu_sets, root, cli)]
    depths = [measure_depth(args, runner, root, cli) for root in args.depth]
    stacks = [measure_stack(runner, root, cli) for root in args.stack]
    start = measure_start(runner, cli, ref) if args.start and ref else None
    loads = (load_before, os.getloadavg()[0])
    report(args, trees, sizes, cpu_sets, commands, times, peaks, memory, faults, cli, fd, ref,
           loads)
    report_fields(fields)
    report_depth(depths, stacks)
    report_start(start)
    return 1 if faults else 0


def measure_fields(args, runner, cpu_sets, root, cli):
    """For each CPU set: {template: [seconds]} and {template: peak RSS} over RUNS
    rounds, each round running every template of TEMPLATES once, their order
    rotated every round."""
    tree = Tree(root, runner, cli)
    results = []
    with tempfile.TemporaryDirectory(prefix="run_bench.") as folder:
        runs = [("default", ())]
        for label, body in TEMPLATES.items():
            path = os.path.join(folder, f"{label}.txt")
            Path(path).write_bytes(body.encode("utf-8"))
            runs.append((label, ("-t", path)))
        for cpu_list, cpus in cpu_sets:
            walls = {label: [] for label, _ in runs}
            peaks = dict.fromkeys(walls, 0)
            for round_no in range(args.runs):
                shift = round_no % len(runs)
                for label, extra in runs[shift:] + runs[:shift]:
                    wall, rss, _, _ = tree.run_cli(cpus, extra)
                    tree.index.unlink()
                    walls[label].append(wall)
                    peaks[label] = max(peaks[label], rss)
            results.append((tree.label, cpu_list, cpus, walls, peaks))
    return results


def walk_chain(runner, root, cli, prefix=()):
    """One CLI walk of a chain to standard output with the template "%0";
    returns (wall, peak RSS, folders the summary counts)."""
    with tempfile.NamedTemporaryFile("w", prefix="run_bench.", suffix=".txt") as template:
        template.write("%0\n")
        template.flush()
        err = os.path.join(runner.scratch, "err")
        argv = [*prefix, "/bin/sh", "-c", 'exec "$@" 2>"$0"', err, cli, "-q", "-r", "--stdout",
                "-t", template.name, "-m", MASK, root]
        wall, rss = runner.run(argv, runner.all_cpus)
    match = SUMMARY.search(Path(err).read_text())
    if not match:
        fail(f"the summary of the walk of {root} was not understood")
    return wall, rss, int(match.group(2))


def measure_depth(args, runner, root, cli):
    """(chain, levels, median seconds, peak RSS) over RUNS walks."""
    walls, peak, levels = [], 0, 0
    for _ in range(args.runs):
        wall, rss, levels = walk_chain(runner, root, cli)
        walls.append(wall)
        peak = max(peak, rss)
    return os.path.basename(root.rstrip("/")), levels, statistics.median(walls), peak


def measure_stack(runner, root, cli):
    """(chain, levels, seconds) of one walk under a small stack; a crash fails
    the run."""
    wall, _, levels = walk_chain(runner, root, cli, ("prlimit", f"--stack={SMALL_STACK}"))
    return os.path.basename(root.rstrip("/")), levels, wall


def report_depth(depths, stacks):
    if depths:
        print()
        print("| chain | levels | time (median) | per level | peak RSS | per level |")
        print("|---|---|---|---|---|---|")
        for label, levels, wall, peak in depths:
            print(f"| {label} | {levels:,} | {wall:.3f} s | {wall / levels * 1e6:.1f} µs | "
                  f"{peak / MIB:.1f} MiB | {peak / levels:.0f} B |")
        print()
    for label, levels, wall, peak in depths:
        seconds = DEPTH_SECONDS * levels / DEPTH_LEVELS
        limit = DEPTH_BYTES * levels / DEPTH_LEVELS
        ok = wall < seconds
        print(f"{'PASS' if ok else 'FAIL'}  depth time: {label}: {wall:.3f} s "
              f"{'<' if ok else '>='} {seconds:.2f} s")
        ok = peak < limit
        print(f"{'PASS' if ok else 'FAIL'}  depth memory: {label}: {peak / MIB:.1f} MiB "
              f"{'<' if ok else '>='} {limit / MIB:.1f} MiB")
    for label, levels, wall in stacks:
        print(f"PASS  stack: {label}: {levels:,} levels on a {SMALL_STACK // 1024} KiB stack "
              f"({wall:.3f} s)")


def measure_start(runner, cli, ref):
    """(median CLI seconds, median reference seconds, median of the per-pair
    ratios) on an empty folder, the CLI without a settings file."""
    folder = os.path.join(runner.scratch, "empty")
    home = os.path.join(runner.scratch, "home")
    os.makedirs(folder)
    os.makedirs(home, exist_ok=True)
    saved = runner.env
    runner.env = dict(saved, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"))
    pairs = []
    try:
        for i in range(START_UNCOUNTED + START_PAIRS):
            walls = []
            for argv in ([cli, "-q", "-m", MASK, folder], [ref, MASK, folder]):
                walls.append(runner.run(argv, runner.all_cpus)[0])
                for name in os.listdir(folder):
                    os.unlink(os.path.join(folder, name))
            if i >= START_UNCOUNTED:
                pairs.append(walls)
    finally:
        runner.env = saved
    return (statistics.median(c for c, _ in pairs), statistics.median(r for _, r in pairs),
            statistics.median(c / r for c, r in pairs))


def report_start(start):
    if not start:
        return
    cli, ref, ratio = start
    print()
    print(f"start on an empty folder: the CLI {cli * 1000:.2f} ms, the reference "
          f"{ref * 1000:.2f} ms (medians of {START_PAIRS} pairs); {ratio:.3f} × the reference")
    ok = ratio <= START_TARGET
    print(f"{'PASS' if ok else 'FAIL'}  start: {ratio:.3f} {'<=' if ok else '>'} {START_TARGET}")


def report_fields(fields):
    """The table of each template's median per-round ratio to the default
    template, and the verdicts against TEMPLATE_TARGETS and the memory target."""
    if not fields:
        return
    print()
    print("| tree | CPUs | template | × default (median of rounds) | median time | peak RSS |")
    print("|---|---|---|---|---|---|")
    verdicts = []
    for label, cpu_list, cpus, walls, peaks in fields:
        target = TEMPLATE_TARGETS.get(min(len(cpus), 3))
        for template, times in walls.items():
            ratio = statistics.median(t / d for t, d in zip(times, walls["default"]))
            print(f"| {label} | {len(cpus)} ({cpu_list}) | {template} | {ratio:.3f} × | "
                  f"{statistics.median(times):.3f} s | {peaks[template] / MIB:.1f} MiB |")
            if template != "default" and target:
                ok = ratio <= target
                verdicts.append(f"{'PASS' if ok else 'FAIL'}  template: {label}, {template} on "
                                f"{len(cpus)} CPUs: {ratio:.4f} {'<=' if ok else '>'} {target}")
            ok = peaks[template] <= MEMORY_TARGET
            verdicts.append(f"{'PASS' if ok else 'FAIL'}  template memory: {label}, {template} on "
                            f"{len(cpus)} CPUs: {peaks[template] / MIB:.1f} MiB "
                            f"{'<=' if ok else '>'} 32 MiB")
    print()
    for verdict in verdicts:
        print(verdict)


def report(args, trees, sizes, cpu_sets, commands, times, peaks, memory, faults, cli, fd, ref,
           loads):
    def ratio(tree, cpu_list, name, against="find"):
        pairs = zip(times[(tree, cpu_list, name)], times[(tree, cpu_list, against)])
        return statistics.median(t / f for t, f in pairs)

    print(f"cli:   {cli}")
    print(f"fd:    {fd or '(none: left out)'}")
    print(f"ref:   {ref or '(none: left out)'}")
    print(f"runs:  {args.runs} rounds after one untimed run of each; LC_ALL=C.UTF-8; "
          f"load average {loads[0]:.2f} at the start, {loads[1]:.2f} at the end")
    for tree in trees:
        files, folders = sizes[tree.label]
        print(f"tree:  {tree.label}: {files:,} files, {folders:,} folders ({tree.root})")
    for fault in faults:
        print(f"FAIL  same work: {fault}")
    if not faults:
        print("check: the CLI's index lists the same names and total size as find" +
              (", and fd the same names" if fd else "") +
              (", and the reference the same, in the CLI's order" if ref else ""))
    print()
    labels = [t.label for t in trees]
    if not labels:
        cpu_sets = []
    else:
        print("| CPUs | command | " + " | ".join(labels) + " |")
        print("|---|---|" + "---|" * len(labels))
    verdicts = []
    for cpu_list, cpus in cpu_sets:
        shown = f"{len(cpus)} (all)" if cpu_list == "all" else f"{len(cpus)} (`taskset -c {cpu_list}`)"
        for name in commands:
            cells = []
            for tree in trees:
                median = statistics.median(times[(tree.label, cpu_list, name)])
                if name == "find":
                    cells.append(f"{median:.3f} s")
                    continue
                r = ratio(tree.label, cpu_list, name)
                cell = f"{r:.3f} × find ({median:.3f} s)"
                if name == "cli":
                    target = speed_target(len(cpus), sizes[tree.label][0])
                    verdict = "PASS" if r <= target else "FAIL"
                    cell += f", peak {max(peaks[(tree.label, cpu_list)]) / MIB:.1f} MiB"
                    runs = times[(tree.label, cpu_list, name)]
                    slowest = max(runs) / median
                    cell += f"; slowest of {len(runs)} {slowest:.2f} × median"
                    if len(cpus) == 2:
                        ok = slowest <= SLOWEST_TARGET
                        verdicts.append(f"{'PASS' if ok else 'FAIL'}  slowest: {tree.label} on "
                                        f"{shown}: {slowest:.3f} {'<=' if ok else '>'} "
                                        f"{SLOWEST_TARGET} × median of {len(runs)}")
                    if ref:
                        against = ratio(tree.label, cpu_list, name, "ref")
                        cell += f"; {against:.3f} × ref"
                        limit = REFERENCE_TARGETS.get(len(cpus))
                        if limit:
                            ok = against <= limit
                            verdicts.append(f"{'PASS' if ok else 'FAIL'}  against the reference: "
                                            f"{tree.label} on {shown}: {against:.4f} "
                                            f"{'<=' if ok else '>'} {limit}")
                    verdicts.append(f"{verdict}  speed: {tree.label} on {shown}: {r:.4f} "
                                    f"{'<=' if r <= target else '>'} {target}")
                cells.append(cell)
            command = {"cli": "`vellorin-cli -r -q -m '*.mp3'`", "find": "`find` (median)",
                       "fd": "`fdfind -u -i -g '*.mp3'`",
                       "ref": "`vellorin-ref-walker '*.mp3'`"}[name]
            print(f"| {shown} | {command} | " + " | ".join(cells) + " |")
    if memory:
        print()
        print("| tree | template | CLI peak RSS | index size |")
        print("|---|---|---|---|")
        for label, template, rss, size in memory:
            print(f"| {label} | {template} | {rss / MIB:.1f} MiB | {size / MIB:.1f} MiB |")
            ok = rss <= MEMORY_TARGET
            verdicts.append(f"{'PASS' if ok else 'FAIL'}  memory: {label}, template {template}: "
                            f"{rss / MIB:.1f} MiB {'<=' if ok else '>'} 32 MiB")
    print()
    for verdict in verdicts:
        print(verdict)


if __name__ == "__main__":
    sys.exit(main())
