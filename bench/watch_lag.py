#!/usr/bin/env python3
"""Measures qvn-check --watch's lag: the time from a frame's appearance to its line.

Fills DIR with frames 1 ... THERE (shot.0000001.exr ...), starts `qvn-check --watch --first 1
--last TOTAL DIR`, waits for it to say it is watching, then has bench's writer (the watch tests'
tests/cli/watch_writer.py, a process of its own) write frames THERE+1 ... TOTAL where they stand
(made, written and closed, as a renderer writing in place; with --rename, renamed into place from
temporary names) at RATE a second, noting each close (or rename) on the monotonic clock; this
process reads
the watch's lines as they come and notes each one on the same clock. Prints the median, 99th
percentile and worst lag, whether every frame got its line, the watch's peak memory (time(1))
and how long its start (watching and listing the folder) took.

    bench/watch_lag.py [--qvn-check PATH] [--dir DIR] [--there N] [--total N] [--rate N] [--keep]
                       [--rename] [--option OPTION]...      (more options for the watch: --sequences)
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def make_frames(folder, count):
    os.makedirs(folder, exist_ok=True)
    with os.scandir(folder) as entries:
        if sum(1 for e in entries if not e.name.startswith(".")) == count:
            return
    for name in os.listdir(folder):
        os.unlink(os.path.join(folder, name))
    for n in range(1, count + 1):
        os.close(os.open(os.path.join(folder, f"shot.{n:07d}.exr"), os.O_CREAT | os.O_WRONLY))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--qvn-check", default=os.path.join(here, "..", "build", "linux", "qvn-check"))
    parser.add_argument("--dir")
    parser.add_argument("--there", type=int, default=900_000)
    parser.add_argument("--total", type=int, default=1_000_000)
    parser.add_argument("--rate", type=float, default=10_000)
    parser.add_argument("--keep", action="store_true", help="keep the folder (its first frames)")
    parser.add_argument("--option", action="append", default=[], help="another option for the watch")
    parser.add_argument("--rename", action="store_true",
                        help="rename frames into place rather than write them where they stand")
    args = parser.parse_args()
    scratch = None
    folder = args.dir
    if folder is None:
        scratch = tempfile.mkdtemp(prefix="qvn-watch-bench-")
        folder = os.path.join(scratch, "frames")
    print(f"making {args.there} frames in {folder} ...", flush=True)
    make_frames(folder, args.there)
    peak = tempfile.NamedTemporaryFile("r")
    started = time.monotonic()
    watch = subprocess.Popen(["/usr/bin/time", "-q", "-f", "%M", "-o", peak.name, args.qvn_check,
                              "--watch", *args.option, "--first", "1", "--last", str(args.total),
                              folder],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, bufsize=0)
    first = watch.stderr.readline().decode()
    assert first.startswith("qvn-check: watching"), first
    start_time = time.monotonic() - started
    times = os.path.join(scratch or tempfile.gettempdir(), "watch-times.txt")
    writer = subprocess.Popen([sys.executable, os.path.join(here, "..", "tests", "cli", "watch_writer.py"),
                               folder, "--render", "shot.%07d.exr", str(args.there + 1),
                               str(args.total), str(args.rate),
                               *([] if args.rename else ["--in-place"]), "--times", times])
    seen = {}
    for line in watch.stdout:
        at = time.monotonic()
        kind, numbers, _ = line.decode().rsplit(": ", 1)[-1].split(" ", 2)
        if kind not in ("filled", "missing", "dropped"):
            continue  # the report that ends the watch
        low, _, high = numbers.partition("-")
        for n in range(int(low), int(high or low) + 1):
            seen.setdefault(n, at)
    writer.wait()
    status = watch.wait()
    with open(times) as f:
        renamed = {int(n): float(t) for n, t in (line.split() for line in f)}
    lags = sorted((seen[n] - t) * 1000 for n, t in renamed.items() if n in seen)
    written = (max(renamed.values()) - min(renamed.values()))
    print(f"watch start (watch and list {args.there} entries): {start_time * 1000:.0f} ms")
    how = "renamed" if args.rename else "written in place"
    print(f"{len(renamed)} frames {how} in {written:.2f} s ({len(renamed) / written:.0f} a second)")
    print(f"frames with a line: {len(lags)} of {len(renamed)}; status {status}")
    print(f"lag: median {statistics.median(lags):.2f} ms, 99th percentile "
          f"{lags[int(len(lags) * 0.99)]:.2f} ms, worst {lags[-1]:.2f} ms")
    print(f"peak memory of the watch: {int(peak.read().split()[-1]) / 1024:.1f} MiB")
    if scratch and not args.keep:
        shutil.rmtree(scratch)
    return 0 if len(lags) == len(renamed) and status == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
