#!/usr/bin/env python3
"""Times qvn-check on a folder of 1,000,000 frames against find(1) listing the same folder.

Creates DIR (default: a folder under the system's temporary folder) holding shot.0000001.exr ...
with every 97th number left out, then runs `find DIR -maxdepth 1 -printf ''` and qvn-check in
turns, and prints the median times, their ratio and qvn-check's peak memory.

    bench/folder_check.py [--qvn-check PATH] [--dir DIR] [--count N] [--runs N] [--keep]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def make_folder(folder, count):
    os.makedirs(folder, exist_ok=True)
    # Counted as a stream: a list of a million names would swell this process, and a child's
    # peak memory as wait4 reports it starts from the parent's pages it was forked with.
    with os.scandir(folder) as entries:
        if sum(1 for _ in entries) == count - count // 97:
            return
    for n in range(1, count + 1):
        if n % 97:
            os.close(os.open(os.path.join(folder, f"shot.{n:07d}.exr"), os.O_CREAT | os.O_WRONLY))


def timed(command):
    """Wall time in seconds and peak resident memory in MiB of one run."""
    start = time.perf_counter()
    # Through a small shell that execs the command, so the peak is the command's own.
    with subprocess.Popen(["sh", "-c", 'exec "$0" "$@"', *command], stdout=subprocess.DEVNULL) as child:
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
    elapsed = time.perf_counter() - start
    if child.returncode not in (0, 1):
        sys.exit(f"{command[0]} failed with exit status {child.returncode}")
    return elapsed, usage.ru_maxrss / 1024


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--qvn-check", default=os.path.join(here, "..", "build", "linux", "qvn-check"))
    parser.add_argument("--dir")
    parser.add_argument("--count", type=int, default=1_000_000)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--keep", action="store_true", help="keep the folder for the next run")
    args = parser.parse_args()

    scratch = None
    folder = args.dir
    if folder is None:
        scratch = tempfile.mkdtemp(prefix="qvn-bench-")
        folder = os.path.join(scratch, "frames")
    print(f"making {args.count} entries in {folder} ...", flush=True)
    make_folder(folder, args.count)
    try:
        find_cmd = ["find", folder, "-maxdepth", "1", "-printf", ""]
        qvn_cmd = [args.qvn_check, folder]
        timed(find_cmd)  # warm the directory cache for both
        finds, checks, peak = [], [], 0.0
        for _ in range(args.runs):
            finds.append(timed(find_cmd)[0])
            elapsed, rss = timed(qvn_cmd)
            checks.append(elapsed)
            peak = max(peak, rss)
        find_s, check_s = statistics.median(finds), statistics.median(checks)
        print(f"find      median {find_s * 1000:8.1f} ms over {args.runs} runs")
        print(f"qvn-check median {check_s * 1000:8.1f} ms, peak memory {peak:.1f} MiB")
        print(f"ratio qvn-check / find: {check_s / find_s:.2f}")
    finally:
        if scratch and not args.keep:
            shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
