#!/usr/bin/env python3
"""Makes a chain of folders for the depth benchmark.

    python3 bench/gen_chain.py ROOT LEVELS

ROOT (absent or empty) gets LEVELS nested folders, each named "d" and holding
nothing but the next. Each is made relative to the one above it, as their
paths soon pass PATH_MAX. Prints one line: the levels made.
"""

import argparse
import os
import sys


def main():
    parser = argparse.ArgumentParser(description="Makes a chain of nested folders.")
    parser.add_argument("root")
    parser.add_argument("levels", type=int)
    args = parser.parse_args()
    if args.levels < 1:
        parser.error("LEVELS must be at least 1")
    os.makedirs(args.root, exist_ok=True)
    if os.listdir(args.root):
        parser.error(f"{args.root} is not empty")
    fd = os.open(args.root, os.O_RDONLY | os.O_DIRECTORY)
    for _ in range(args.levels):
        os.mkdir("d", dir_fd=fd)
        below = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = below
    os.close(fd)
    print(args.levels)
    return 0


if __name__ == "__main__":
    sys.exit(main())
