#!/usr/bin/env python3
"""Peak memory and time of qvn-check as the count grows, against a baseline build in turns.

In one run:
  - `serial_lines N | qvn-check --names -` (shot.0000000001.exr ... on a pipe, all in one
    folder) for each N of --counts: the median time, the time per name as a ratio to that at
    the smallest N (1.00 where the time is linear in the count) and the peak memory;
  - the plain check and --duplicates on the 1,000,000-entry folder of folder_check.py;
and, with --baseline, the same commands of that build in turns with this one's, with the ratio of
their median times (a busy machine slows both alike) and both peaks.

    bench/memory.py [--qvn-check PATH] [--baseline PATH] [--serial-lines PATH] [--dir DIR]
                    [--counts N,N,...] [--runs N]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from folder_check import make_folder, timed  # noqa: E402

FOLDER_ENTRIES = 1_000_000


def timed_listing(serial_lines, count, qvn):
    """Wall time, peak memory in MiB and exit status of qvn-check reading `count` lines."""
    with tempfile.NamedTemporaryFile("r") as peak:
        start = time.perf_counter()
        lines = subprocess.Popen([serial_lines, str(count)], stdout=subprocess.PIPE)
        status = subprocess.run(["/usr/bin/time", "-q", "-f", "%M", "-o", peak.name, qvn,
                                 "--names", "-"], stdin=lines.stdout,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        lines.stdout.close()
        lines.wait()
        elapsed = time.perf_counter() - start
        kib = int(peak.read().split()[-1])
    return elapsed, kib / 1024, status


def measure(builds, run, runs):
    """Each build's median time and peak memory, the builds run in turns."""
    times = {name: [] for name in builds}
    peaks = {name: 0.0 for name in builds}
    for _ in range(runs):
        for name, qvn in builds.items():
            elapsed, rss, status = run(qvn)
            if status not in (0, 1):
                sys.exit(f"{name} failed with exit status {status}")
            times[name].append(elapsed)
            peaks[name] = max(peaks[name], rss)
    return {name: statistics.median(values) for name, values in times.items()}, peaks


def report(label, median, peaks, extra=""):
    line = f"{label:<30}"
    for name in median:
        line += f" {name} {median[name] * 1000:9.1f} ms peak {peaks[name]:6.1f} MiB "
    if "baseline" in median:
        line += f" ratio {median['this'] / median['baseline']:5.2f}"
    print(line + extra, flush=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    build = os.path.join(here, "..", "build", "linux")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--qvn-check", default=os.path.join(build, "qvn-check"))
    parser.add_argument("--baseline", help="another build's qvn-check, run in turns with this one")
    parser.add_argument("--serial-lines", default=os.path.join(build, "bench", "serial_lines"))
    parser.add_argument("--dir", default=os.path.join(tempfile.gettempdir(), "qvn-bench"))
    parser.add_argument("--counts", default="10000000,100000000")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    builds = {"this": args.qvn_check}
    if args.baseline:
        builds["baseline"] = args.baseline

    counts = sorted(int(c) for c in args.counts.split(","))
    per_name = {}
    for count in counts:
        median, peaks = measure(builds, lambda qvn: timed_listing(args.serial_lines, count, qvn),
                                args.runs)
        per_name[count] = median["this"] / count
        linear = per_name[count] / per_name[counts[0]]
        report(f"--names - of {count:,}", median, peaks, f"  time a name x{linear:4.2f}")

    frames = os.path.join(args.dir, "frames")
    print(f"making the folder {frames} ...", flush=True)
    make_folder(frames, FOLDER_ENTRIES)
    for options in ([], ["--duplicates"]):
        timed([args.qvn_check, *options, frames])  # warm the directory cache
        median, peaks = measure(builds, lambda qvn: timed([qvn, *options, frames]), args.runs)
        report(" ".join(["folder", *options]), median, peaks)


if __name__ == "__main__":
    main()
