#!/usr/bin/env python3
"""Writes into a folder as a renderer does, for the tests and the benchmark of qvn-check --watch.

    watch_writer.py FOLDER STEP...      each STEP one of
        new:NAME        creates NAME
        put:NAME        writes .NAME.part, then renames it to NAME
        del:NAME        deletes NAME
        mv:OLD>NEW      renames OLD to NEW
        write:NAME      creates NAME, writes to it and closes it, as a renderer writing in place
        mkdir:NAME      makes the folder NAME
        rmdir:NAME      removes the empty folder NAME
    watch_writer.py FOLDER --render PATTERN FIRST LAST RATE [--in-place] [--times FILE]
        puts PATTERN % n for n from FIRST to LAST, RATE a second (paced by the clock), or with
        --in-place writes each where it stands; with --times writes "n seconds" for each, the
        time of its rename (or its close) on the monotonic clock.
"""
import os
import sys
import time


def put(folder, name):
    part = os.path.join(folder, os.path.dirname(name), "." + os.path.basename(name) + ".part")
    with open(part, "wb") as f:
        f.write(b"x")
    os.rename(part, os.path.join(folder, name))


def write_in_place(folder, name):
    fd = os.open(os.path.join(folder, name), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    try:
        os.write(fd, b"x")
    finally:
        os.close(fd)


STEPS = {
    "new": lambda folder, name: open(os.path.join(folder, name), "wb").close(),
    "put": put,
    "write": write_in_place,
    "rmdir": lambda folder, name: os.rmdir(os.path.join(folder, name)),
    "del": lambda folder, name: os.unlink(os.path.join(folder, name)),
    "mkdir": lambda folder, name: os.mkdir(os.path.join(folder, name)),
    "mv": lambda folder, names: os.rename(*(os.path.join(folder, n) for n in names.split(">"))),
}


def render(folder, pattern, first, last, rate, in_place, times_path):
    make = write_in_place if in_place else put
    start = time.monotonic()
    times = []
    for k, n in enumerate(range(first, last + 1)):
        due = start + k / rate
        ahead = due - time.monotonic()
        if ahead > 0.001:
            time.sleep(ahead)  # pacing only; a writer that falls behind catches up at once
        make(folder, pattern % n)
        times.append((n, time.monotonic()))
    if times_path:
        with open(times_path, "w") as out:
            out.writelines(f"{n} {t:.6f}\n" for n, t in times)


def main(argv):
    folder = argv[1]
    if len(argv) > 2 and argv[2] == "--render":
        extra = argv[7:]
        in_place = "--in-place" in extra
        times = extra[extra.index("--times") + 1] if "--times" in extra else None
        render(folder, argv[3], int(argv[4]), int(argv[5]), float(argv[6]), in_place, times)
        return 0
    for step in argv[2:]:
        kind, name = step.split(":", 1)
        STEPS[kind](folder, name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
