#!/usr/bin/env python3
"""Times the CLI reading long templates built to be hard to parse.

    python3 bench/template_parse.py CLI [--vs OTHER_CLI] [--runs N]

Each template is one piece repeated to 256 KiB, 512 KiB, 1 MiB and 2 MiB, on
one line. The CLI writes the index of an empty folder with it to standard
output (`-q --stdout -t FILE FOLDER`, the output thrown away), so its time is
the start, the template's reading and one line written. Prints the median
whole-process time of each length (and OTHER_CLI's, run in turn with it), the
factor of each doubling (about 2 when the parse is linear, 4 when it is
quadratic), the load, and the verdict on the target: 2 MiB of "%{" in under
0.1 s.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

KIB = 1024
LENGTHS = [256 * KIB, 512 * KIB, 1024 * KIB, 2048 * KIB]
TARGET_SECONDS = 0.1  # 2 MiB of "%{"

# name: (the piece repeated, what ends the line)
SHAPES = {
    'unclosed "%{"': ("%{", ""),
    '"%{" closed at the end': ("%{", "}"),
    '"%{name|" unclosed': ("%{name|", ""),
    '"%{1|" unclosed': ("%{1|", ""),
    'parameters "%1"': ("%1", ""),
    'markers "%0"': ("%0", ""),
}


def template_text(piece, end, length):
    return piece * (length // len(piece)) + end


def run_once(cli, template_path, folder):
    start = time.perf_counter()
    subprocess.run([cli, "-q", "--stdout", "-t", template_path, folder],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cli")
    parser.add_argument("--vs", help="a second CLI, timed in turn with the first")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    clis = [args.cli] + ([args.vs] if args.vs else [])

    print(f"load before: {os.getloadavg()[0]:.1f} (1-minute average), {os.cpu_count()} CPUs")
    header = "| template | length | " + " | ".join(
        f"{name} median s | x per doubling" for name in ("CLI", "other")[:len(clis)]) + " |"
    print(header)
    print("|" + "---|" * (2 + 2 * len(clis)))
    verdict = None
    with tempfile.TemporaryDirectory(prefix="template_parse.") as work:
        folder = os.path.join(work, "empty")
        os.mkdir(folder)
        path = os.path.join(work, "template.txt")
        for shape, (piece, end) in SHAPES.items():
            previous = [None] * len(clis)
            for length in LENGTHS:
                with open(path, "w", encoding="ascii", newline="") as f:
                    f.write(template_text(piece, end, length))
                times = [[] for _ in clis]
                for _ in range(args.runs):
                    for i, cli in enumerate(clis):
                        times[i].append(run_once(cli, path, folder))
                cells = []
                for i in range(len(clis)):
                    median = statistics.median(times[i])
                    factor = f"{median / previous[i]:.2f}" if previous[i] else ""
                    previous[i] = median
                    cells.append(f"{median:.4f} | {factor}")
                print(f"| {shape} | {length // KIB} KiB | " + " | ".join(cells) + " |")
                sys.stdout.flush()
                if shape == 'unclosed "%{"' and length == LENGTHS[-1]:
                    verdict = statistics.median(times[0])
    print(f"load after: {os.getloadavg()[0]:.1f}")
    ok = verdict < TARGET_SECONDS
    print(f"{'PASS' if ok else 'FAIL'}  2 MiB of unclosed \"%{{\": {verdict:.4f} s "
          f"{'<' if ok else '>='} {TARGET_SECONDS} s")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
