#!/usr/bin/env python3
"""Times qvn-check on a folder of 1,000,000 frames against the floor of listing it.

Creates DIR (default: a folder under the system's temporary folder) holding shot.0000001.exr ...
with every 97th number left out, then runs in turns, in the same run: bench/list_floor (getdents64
and nothing else), `find DIR -maxdepth 1 -printf ''`, the plain `qvn-check DIR`, the same with
QVN_READERS=1 (one reader, as the check read before it read a large folder with several threads),
and qvn-check with each VARIANT's options. Prints the median times, the plain check's ratio to the
floor and to find, the one reader's ratio to the floor, each variant's ratio to the plain check,
and every command's peak memory. A variant that this qvn-check does not offer (exit status 2) is
left out and said so. With --cpus every command runs on those processors alone (taskset -c).
With --baseline an earlier qvn-check is timed alike, plain and with each variant, in the same
turns, and each of this one's times is given as a ratio to the earlier one's.

    bench/folder_check.py [--qvn-check PATH] [--list-floor PATH] [--dir DIR] [--count N]
                          [--runs N] [--keep] [--cpus LIST] [--variant "OPTIONS"]...
                          [--baseline PATH]
"""
import argparse
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# ext4 gives a file 65,000 links at most.
LINKS_EACH = 50_000
DEFAULT_VARIANTS = ["--sequences", "--json", "--duplicates", "--first 1 --last 1000000"]


def make_folder(folder, count):
    os.makedirs(folder, exist_ok=True)
    # Counted as a stream: a list of a million names would swell this process, and a child's
    # peak memory as wait4 reports it starts from the parent's pages it was forked with.
    with os.scandir(folder) as entries:
        if sum(1 for _ in entries) == count - count // 97:
            return
    # Links to a few files beside the folder: ten million names then cost no inode each.
    sources = folder.rstrip("/") + ".sources"
    os.makedirs(sources, exist_ok=True)
    source = None
    for n in range(1, count + 1):
        if n % LINKS_EACH == 1 or source is None:
            source = os.path.join(sources, str(n))
            os.close(os.open(source, os.O_CREAT | os.O_WRONLY))
        if n % 97:
            try:
                os.link(source, os.path.join(folder, f"shot.{n:07d}.exr"))
            except FileExistsError:
                pass  # made by an earlier run that did not finish


def timed(command):
    """Wall time in seconds, peak resident memory in MiB and exit status of one run."""
    # Through time(1), a small process: a child forked from this one would start its peak from
    # the interpreter's pages, and keep it across exec.
    with tempfile.NamedTemporaryFile("r") as peak:
        start = time.perf_counter()
        status = subprocess.run(["/usr/bin/time", "-q", "-f", "%M", "-o", peak.name, *command],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        elapsed = time.perf_counter() - start
        kib = int(peak.read().split()[-1])
    return elapsed, kib / 1024, status


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    build = os.path.join(here, "..", "build", "linux")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--qvn-check", default=os.path.join(build, "qvn-check"))
    parser.add_argument("--list-floor", default=os.path.join(build, "bench", "list_floor"))
    parser.add_argument("--dir")
    parser.add_argument("--count", type=int, default=1_000_000)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--keep", action="store_true", help="keep the folder for the next run")
    parser.add_argument("--variant", action="append", help="qvn-check options to time as well")
    parser.add_argument("--cpus", help="run every command on these processors (taskset -c LIST)")
    parser.add_argument("--baseline", help="an earlier qvn-check, timed alike in the same turns")
    args = parser.parse_args()
    on_cpus = ["taskset", "-c", args.cpus] if args.cpus else []

    scratch = None
    folder = args.dir
    if folder is None:
        scratch = tempfile.mkdtemp(prefix="qvn-bench-")
        folder = os.path.join(scratch, "frames")
    print(f"making {args.count} entries in {folder} ...", flush=True)
    make_folder(folder, args.count)
    try:
        commands = {
            "floor": [args.list_floor, folder],
            "find": ["find", folder, "-maxdepth", "1", "-printf", ""],
            "plain": [args.qvn_check, folder],
            "plain, one reader": ["env", "QVN_READERS=1", args.qvn_check, folder],
        }
        variants = []
        for variant in args.variant or DEFAULT_VARIANTS:
            command = [args.qvn_check, *shlex.split(variant), folder]
            if timed(command)[2] not in (0, 1):
                print(f"qvn-check {variant}: not offered by this qvn-check, left out")
                continue
            commands[variant] = command
            variants.append(variant)
        compared = []  # what the baseline offers as well
        for name in ["plain", *variants] if args.baseline else []:
            command = [args.baseline, *commands[name][1:]]
            if timed(command)[2] in (0, 1):
                commands["baseline: " + name] = command
                compared.append(name)
        commands = {name: on_cpus + command for name, command in commands.items()}
        timed(commands["find"])  # warm the directory cache for all
        times = {name: [] for name in commands}
        peaks = {name: 0.0 for name in commands}
        for _ in range(args.runs):
            for name, command in commands.items():
                elapsed, rss, status = timed(command)
                if status not in (0, 1):
                    sys.exit(f"{name} failed with exit status {status}")
                times[name].append(elapsed)
                peaks[name] = max(peaks[name], rss)
        median = {name: statistics.median(values) for name, values in times.items()}
        for name in commands:
            print(f"{name:28} median {median[name] * 1000:8.1f} ms over {args.runs} runs, "
                  f"peak memory {peaks[name]:.1f} MiB")
        print(f"ratio plain / floor: {median['plain'] / median['floor']:.2f}")
        print(f"ratio plain / find:  {median['plain'] / median['find']:.2f}")
        print(f"ratio plain, one reader / floor: {median['plain, one reader'] / median['floor']:.2f}")
        for name in variants:
            print(f"ratio {name} / plain: {median[name] / median['plain']:.2f}")
        for name in compared:
            print(f"ratio {name} / baseline's: {median[name] / median['baseline: ' + name]:.3f}")
    finally:
        if scratch and not args.keep:
            shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
