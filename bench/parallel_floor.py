#!/usr/bin/env python3
"""Times qvn-check against the single-reader floor and the parallel floor of the same folder.

On folders of COUNT frames each (100,000, 1,000,000 and 10,000,000 by default, made as
folder_check.py makes them) in an ext4 file system of its own with the hash index (a loop-mounted
image, so as root; --dir takes an ext4 folder instead), on 2 processors, on 4 and on all
(taskset -c), it runs in turns, in the same run: bench/list_floor (one thread, getdents64 and
nothing else), bench/range_floor (the check's own split of the hash positions and its threads,
each counting entries and nothing else), the plain check, --sequences, --duplicates and a sequence
pattern in place of the folder; and up to --look-ups-up-to names, `range_floor --stat` (the same
threads, an fstatat a name) and --empty. Prints one table of each check's median time as a ratio
to both floors (single / parallel; --empty against the fstatat floor), with the readers the split
gave and the load average (/proc/loadavg) before and after; then the peak memory of the plain
check and of --duplicates on the largest folder with every processor.

    bench/parallel_floor.py [--build DIR] [--image PATH | --dir DIR] [--counts N,N,...]
                            [--cpus LIST;LIST;...] [--runs N] [--large-runs N]
"""
import argparse
import contextlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from folder_check import make_folder, timed  # noqa: E402

# Enough for the folder of 10,000,000 names and the journal; the image is sparse, so only what
# the folders take is written.
IMAGE_BYTES = 3 << 30
LARGE = 10_000_000
CHECKS = ["plain", "--sequences", "--duplicates", "pattern"]


@contextlib.contextmanager
def ext4_folder(image, given_dir):
    """A folder on ext4 with the hash index: given, or in a loop-mounted image made here."""
    if given_dir:
        yield given_dir
        return
    if os.geteuid() != 0:
        sys.exit("loop-mounting an ext4 image needs root; give --dir with a folder on ext4 instead")
    scratch = tempfile.mkdtemp(prefix="qvn-floor-")
    path = image or os.path.join(scratch, "ext4.img")
    mount = os.path.join(scratch, "mnt")
    os.makedirs(mount)
    if not os.path.exists(path):
        with open(path, "wb") as out:
            out.truncate(IMAGE_BYTES)
        # large_dir: a third level of index blocks, which ten million names may need.
        subprocess.run(["mkfs.ext4", "-q", "-F", "-O", "dir_index,large_dir", path], check=True)
    subprocess.run(["mount", "-o", "loop", path, mount], check=True)
    try:
        yield mount
    finally:
        subprocess.run(["umount", mount], check=True)
        shutil.rmtree(scratch)  # the image too, unless it was given to be kept


def load():
    with open("/proc/loadavg") as text:
        return text.read().split()[0]


def printed(command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout.split()


def commands_for(args, folder, count, cpus):
    on_cpus = ["taskset", "-c", cpus] if cpus else []
    floors = os.path.join(args.build, "bench")
    qvn = os.path.join(args.build, "qvn-check")
    commands = {
        "single floor": [os.path.join(floors, "list_floor"), folder],
        "parallel floor": [os.path.join(floors, "range_floor"), folder],
        "plain": [qvn, folder],
        "--sequences": [qvn, "--sequences", folder],
        "--duplicates": [qvn, "--duplicates", folder],
        "pattern": [qvn, os.path.join(folder, "shot.%07d.exr")],
    }
    if count <= args.look_ups_up_to:
        commands["stat floor"] = [os.path.join(floors, "range_floor"), "--stat", folder]
        commands["--empty"] = [qvn, "--empty", folder]
    return {name: on_cpus + command for name, command in commands.items()}


def measure(commands, runs):
    """Median seconds and peak MiB of each, run in turns (each run starting one further on), so
    that a busy moment slows all alike and none always follows the same one."""
    names = list(commands)
    for name in names:  # warms the caches, and fails early on a bad command
        if timed(commands[name])[2] not in (0, 1):
            sys.exit(f"{' '.join(commands[name])} failed")
    times = {name: [] for name in names}
    peaks = {name: 0.0 for name in names}
    for run in range(runs):
        for name in names[run % len(names):] + names[:run % len(names)]:
            elapsed, rss, status = timed(commands[name])
            if status not in (0, 1):
                sys.exit(f"{' '.join(commands[name])} failed with exit status {status}")
            times[name].append(elapsed)
            peaks[name] = max(peaks[name], rss)
    return {name: statistics.median(values) for name, values in times.items()}, peaks


def row(count, cpus, commands, median, load_before, load_after):
    readers = printed(commands["parallel floor"])[1]
    single, parallel = median["single floor"], median["parallel floor"]
    cells = [f"{count:,}", cpus or "all", readers, f"{load_before} → {load_after}",
             f"{single * 1000:.0f}", f"{parallel * 1000:.0f}"]
    cells += [f"{median[name] / single:.2f} / {median[name] / parallel:.2f}" for name in CHECKS]
    if "--empty" in median:
        cells.append(f"{median['--empty'] / median['stat floor']:.2f}")
    else:
        cells.append("—")
    return "| " + " | ".join(cells) + " |"


def check_counts(commands):
    """Both floors must see the folder's every entry, or their times say nothing."""
    single = int(printed(commands["single floor"])[0])
    parallel = int(printed(commands["parallel floor"])[0])
    if single != parallel:
        print(f"warning: the single floor saw {single} entries, the parallel floor {parallel}")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(here, "..", "build", "linux"))
    parser.add_argument("--image", help="the ext4 image to make or reuse, kept for the next run")
    parser.add_argument("--dir", help="a folder on ext4 with the hash index, instead of an image")
    parser.add_argument("--counts", default="100000,1000000,10000000")
    parser.add_argument("--cpus", default="0,1;0-3;", help="taskset lists; empty for all")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--large-runs", type=int, default=3, help=f"runs from {LARGE:,} names")
    parser.add_argument("--look-ups-up-to", type=int, default=1_000_000,
                        help="time the fstatat floor and --empty up to this many names")
    args = parser.parse_args()

    header = ("| names | processors | readers | load | single floor ms | parallel floor ms | "
              + " | ".join(CHECKS) + " | --empty / fstatat floor |")
    lines = [header, "|" + "---|" * (header.count("|") - 1)]
    peaks_at_largest = {}
    with ext4_folder(args.image, args.dir) as root:
        for count in (int(text) for text in args.counts.split(",")):
            folder = os.path.join(root, f"frames-{count}")
            print(f"making {count:,} entries in {folder} ...", flush=True)
            make_folder(folder, count)
            for cpus in args.cpus.split(";"):
                commands = commands_for(args, folder, count, cpus)
                check_counts(commands)
                before = load()
                median, peaks = measure(commands, args.runs if count < LARGE else args.large_runs)
                lines.append(row(count, cpus, commands, median, before, load()))
                print(lines[-1], flush=True)
                if not cpus:
                    peaks_at_largest = {name: peaks[name] for name in ("plain", "--duplicates")}
    print("\nEach check: its median time / the single floor's / the parallel floor's.")
    print("\n".join(lines))
    for name, peak in peaks_at_largest.items():
        print(f"peak memory, {name}, the largest folder, every processor: {peak:.1f} MiB")


if __name__ == "__main__":
    main()
