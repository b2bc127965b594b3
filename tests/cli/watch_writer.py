#!/usr/bin/env python3
"""Writes into a folder as a renderer does, for the tests and the benchmark of qvn-check --watch.

    watch_writer.py FOLDER STEP...      each STEP one of
        new:NAME        creates NAME
        put:NAME        writes .NAME.part, then renames it to NAME
        del:NAME        deletes NAME
        mv:OLD>NEW      renames OLD to NEW
        mkdir:NAME      makes the folder NAME
    watch_writer.py FOLDER --render PATTERN FIRST LAST RATE [--times FILE]
        puts PATTERN % n for n from FIRST to LAST, RATE a second (paced by the clock), and with --times writes "n seconds" for each, the time of its
        rename on the monotonic clock.
"""
import os
import sys
import time


def put(folder, name):
    part = os.path.join(folder, os.path.dirname(name), "." + os.path.basename(name) + ".part")
    with open(part, "wb") as f:
        f.write(b"x")
    os.rename(part, os.path.join(folder, name))


STEPS = {
    "new": lambda folder, name: open(os.path.join(folder, name), "wb").close(),
    "put": put,
    "del": lambda folder, name: os.unlink(os.path.join(folder, name)),
    "mkdir": lambda folder, name: os.mkdir(os.path.join(folder, name)),
    "mv": lambda folder, names: os.rename(*(os.path.join(folder, n) for n in names.split(">"))),
}


def render(folder, pattern, first, last, rate, times_path):
    start = time.monotonic()
    times = []
    for k, n in enumerate(range(first, last + 1)):
        due = start + k / rate
        ahead = due - time.monotonic()
        if ahead > 0.001:
            time.sleep(ahead)  # pacing only; a writer that falls behind catches up at once
        put(folder, pattern % n)
        times.append((n, time.monotonic()))
    if times_path:
        with open(times_path, "w") as out:
            out.writelines(f"{n} {t:.6f}\n" for n, t in times)


def main(argv):
    folder = argv[1]
    if len(argv) > 2 and argv[2] == "--render":
        times = argv[8] if len(argv) > 8 and argv[7] == "--times" else None
        render(folder, argv[3], int(argv[4]), int(argv[5]), float(argv[6]), times)
        return 0
    for step in argv[2:]:
        kind, name = step.split(":", 1)
        STEPS[kind](folder, name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
