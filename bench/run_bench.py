#!/usr/bin/env python3
"""Times vellorin-cli against find on one folder tree.

    python3 bench/run_bench.py ROOT [RUNS]      (RUNS defaults to 7)

Both commands do the same work: every name below ROOT that matches "*.mp3",
letter case ignored, with its size.

    vellorin-cli -r -q -m '*.mp3' ROOT
    find ROOT -iname '*.mp3' -printf '%s %P\\n' >/dev/null

The CLI is $VELLORIN_CLI, else build/cli/vellorin-cli of this checkout. After
one untimed run of each (which warms the cache and checks that the index lists
exactly what find prints), the commands run RUNS times each, interleaved, the
order swapped every round. Each run is timed from spawn to exit; peak memory is
the maximum resident set size the kernel reports for the child (wait4). The index
file is deleted after every CLI run, so that every run does the same work and the
index never lists itself. Both commands run with LC_ALL=C.UTF-8.

Exit status: 0 when every run succeeded and the index matched find's output
(whatever the targets say), 1 otherwise, 2 on a usage error.
"""

import argparse
import os
import re
import statistics
import sys
import tempfile
import time
from pathlib import Path

MASK = "*.mp3"
SPEED_TARGET = 0.5        # cli/find, set for the 200,000-file tree
MEMORY_MARGIN = 64 << 20  # peak RSS below index size plus this, set for the 1,000,000-file tree
MIB = 1 << 20
GNU_TIME = "/usr/bin/time"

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


def spawn(argv, env, stdout_path, rss_path):
    """Runs argv to its end under GNU time, with stdin from /dev/null and stdout
    to stdout_path; returns (wall seconds, peak RSS in bytes, exit code).

    The peak comes from GNU time and not from this process's wait4: a child
    spawned from here starts out sharing this process's memory, and the kernel
    counts that high-water mark into the child's peak."""
    actions = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
               (os.POSIX_SPAWN_OPEN, 1, stdout_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)]
    timed = [GNU_TIME, "-f", "%M", "-o", rss_path, *argv]
    start = time.perf_counter()
    pid = os.posix_spawn(GNU_TIME, timed, env, file_actions=actions)
    _, status, _ = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    report = Path(rss_path).read_text().split()
    return wall, int(report[-1]) * 1024, os.waitstatus_to_exitcode(status)


def run_checked(name, argv, env, scratch, capture=False):
    """Runs argv as spawn does, failing the benchmark on a non-zero exit; with
    capture, stdout goes to scratch/out."""
    out = os.path.join(scratch, "out") if capture else os.devnull
    wall, rss, code = spawn(argv, env, out, os.path.join(scratch, "rss"))
    if code != 0:
        fail(f"{name} exited with status {code}: {' '.join(argv)}")
    return wall, rss


def tree_counts(root, env, scratch):
    """(files, folders) below root, from one untimed find."""
    run_checked("find", ["find", root, "-mindepth", "1", "-printf", "%y\\n"], env, scratch, True)
    kinds = Path(scratch, "out").read_bytes().split()
    folders = kinds.count(b"d")
    return len(kinds) - folders, folders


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


def main():
    parser = argparse.ArgumentParser(description="Times vellorin-cli against find on one tree.")
    parser.add_argument("root", help="the tree to index, e.g. one made by gen_tree.py")
    parser.add_argument("runs", nargs="?", type=int, default=7, help="timed runs of each (7)")
    args = parser.parse_args()
    runs = args.runs
    root = os.path.abspath(args.root)
    if runs < 1:
        parser.error("RUNS must be at least 1")
    if not os.path.isdir(root):
        parser.error(f"{root} is not a folder")
    default_cli = Path(__file__).resolve().parent.parent / "build" / "cli" / "vellorin-cli"
    cli = os.path.abspath(os.environ.get("VELLORIN_CLI") or default_cli)
    if not os.access(cli, os.X_OK):
        parser.error(f"no CLI at {cli} (build it, or set VELLORIN_CLI)")
    if not os.access(GNU_TIME, os.X_OK):
        parser.error(f"{GNU_TIME} is missing (Debian package \"time\")")

    env = dict(os.environ, LC_ALL="C.UTF-8")
    cli_argv = [cli, "-r", "-q", "-m", MASK, root]
    find_argv = ["find", root, "-iname", MASK, "-printf", "%s %P\\n"]
    index = Path(root) / f"(index) {os.path.basename(root) or root}.txt"
    times = {"cli": [], "find": []}
    peaks = {"cli": [], "find": []}
    index_sizes = []
    with tempfile.TemporaryDirectory(prefix="run_bench.") as scratch:
        try:
            index.unlink(missing_ok=True)
            files, folders = tree_counts(root, env, scratch)

            # Warm-up: one untimed run of each, and the check that both did the same work.
            run_checked("vellorin-cli", cli_argv, env, scratch, True)
            summary = text(Path(scratch, "out").read_bytes())
            match = SUMMARY.search(summary)
            if match:
                index = Path(match.group(3))
            if not index.is_file():
                fail(f"the CLI wrote no index file at {index}; its output: {summary!r}")
            index_text = text(index.read_bytes())
            index.unlink()
            run_checked("find", find_argv, env, scratch, True)
            find_output = text(Path(scratch, "out").read_bytes())
            matching = find_output.count("\n")
            faults = check_same_work(index_text, summary, find_output)

            for round_no in range(runs):
                order = ("cli", "find") if round_no % 2 == 0 else ("find", "cli")
                for name in order:
                    wall, rss = run_checked(name, cli_argv if name == "cli" else find_argv, env, scratch)
                    if name == "cli":
                        if not index.is_file():
                            fail(f"a timed CLI run wrote no index file at {index}")
                        index_sizes.append(index.stat().st_size)
                        index.unlink()
                    times[name].append(wall)
                    peaks[name].append(rss)
        finally:
            index.unlink(missing_ok=True)  # a failed run leaves no index behind

    ratio = statistics.median(c / f for c, f in zip(times["cli"], times["find"]))
    peak = max(peaks["cli"])
    index_size = max(index_sizes)
    memory_limit = index_size + MEMORY_MARGIN

    print(f"tree:   {root}: {files} files, {folders} folders, {matching} match '{MASK}'")
    print(f"cli:    {cli}")
    print(f"runs:   {runs} of each, interleaved, after one untimed run of each; "
          f"LC_ALL=C.UTF-8; nproc {len(os.sched_getaffinity(0))}")
    for fault in faults:
        print(f"FAIL  same work: {fault}")
    if not faults:
        print(f"check:  the index lists the same {matching} names and total size as find")
    for name, label in (("cli", "vellorin-cli"), ("find", "find")):
        t = times[name]
        print(f"{label:<13} median {statistics.median(t):8.3f} s  (min {min(t):.3f}, max {max(t):.3f})"
              f"  peak RSS {max(peaks[name]) / MIB:7.1f} MiB")
    of_medians = statistics.median(times["cli"]) / statistics.median(times["find"])
    print(f"ratio cli/find: median of the per-round ratios {ratio:.3f} "
          f"(ratio of the medians {of_medians:.3f})")
    varied = "" if len(set(index_sizes)) == 1 else f" (varied from {min(index_sizes)})"
    print(f"index file: {index_size} bytes ({index_size / MIB:.1f} MiB){varied}")
    fast, small = ratio <= SPEED_TARGET, peak < memory_limit
    print(f"{'PASS' if fast else 'FAIL'}  speed:  median ratio {ratio:.3f} "
          f"{'<=' if fast else '>'} {SPEED_TARGET}  (target set for the 200,000-file tree)")
    print(f"{'PASS' if small else 'FAIL'}  memory: peak RSS {peak / MIB:.1f} MiB "
          f"{'<' if small else '>='} index {index_size / MIB:.1f} MiB + 64 MiB "
          f"= {memory_limit / MIB:.1f} MiB  (target set for the 1,000,000-file tree)")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
