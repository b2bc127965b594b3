#!/usr/bin/env python3
"""Times qvn-check's options against the plain check and the tools its users would compare with.

In one run, on folders and files made here (kept under --dir for the next run):
  - --sequences, --json, --duplicates, --first/--last, --frames, --frame-list and --empty on the
    1,000,000-entry folder of folder_check.py, and a sequence pattern in place of the folder
    (printf style, with --frame-list, and fileseq's range form), each as a ratio to the plain
    check, with its peak memory;
  - -r over a tree of 10,000 folders of 100 names each, as a ratio to `find TREE -printf ''`,
    with threads and with one (QVN_READERS=1);
  - --names over a file of 1,000,000 paths, as a ratio to `sort -n` of the same file.

    bench/qvn_check_modes.py [--qvn-check PATH] [--dir DIR] [--runs N] [--folder-only]
"""
import argparse
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from folder_check import make_folder, timed  # noqa: E402

FOLDER_ENTRIES = 1_000_000
TREE_FOLDERS, TREE_NAMES = 10_000, 100


def make_tree(tree):
    marker = os.path.join(tree, ".complete")
    if os.path.exists(marker):
        return
    for f in range(TREE_FOLDERS):
        # Ten shots of a thousand folders, so the tree has a level in between.
        folder = os.path.join(tree, f"shot_{f // 1000:02d}", f"plate_{f:05d}")
        os.makedirs(folder, exist_ok=True)
        for n in range(1, TREE_NAMES + 1):
            if n % 37:
                os.close(os.open(os.path.join(folder, f"plate.{n:04d}.exr"), os.O_CREAT | os.O_WRONLY))
    open(marker, "w").close()


def make_listing(path, folder):
    """A listing as `find` writes it: the 1,000,000 frames, a thousand to a folder."""
    if os.path.exists(path):
        return
    with open(path, "w") as out:
        for n in range(1, FOLDER_ENTRIES + 1):
            if n % 97:
                out.write(f"{folder}/reel_{n // 1000:04d}/shot.{n:07d}.exr\n")


def run_once(command):
    elapsed, rss, status = timed(command)
    if status not in (0, 1):
        sys.exit(f"{' '.join(command)} failed with exit status {status}")
    return elapsed, rss


def compare(label, command, baseline_label, baseline, runs):
    """Runs the two in turns, so that a busy machine slows both alike."""
    run_once(baseline)  # warm the caches for both
    base, times, peak = [], [], 0.0
    for _ in range(runs):
        base.append(run_once(baseline)[0])
        elapsed, rss = run_once(command)
        times.append(elapsed)
        peak = max(peak, rss)
    base_s, cmd_s = statistics.median(base), statistics.median(times)
    print(f"{label:<28} {cmd_s * 1000:8.1f} ms  {baseline_label:<22} {base_s * 1000:8.1f} ms  "
          f"ratio {cmd_s / base_s:5.2f}  peak {peak:5.1f} MiB", flush=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--qvn-check", default=os.path.join(here, "..", "build", "linux", "qvn-check"))
    parser.add_argument("--dir", default=os.path.join(tempfile.gettempdir(), "qvn-bench"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--folder-only", action="store_true",
                        help="time the options on the folder alone, without the tree and listing")
    args = parser.parse_args()
    qvn = args.qvn_check

    frames = os.path.join(args.dir, "frames")
    tree = os.path.join(args.dir, "tree")
    listing = os.path.join(args.dir, "listing.txt")
    print(f"making the folder, the tree and the listing under {args.dir} ...", flush=True)
    make_folder(frames, FOLDER_ENTRIES)
    if not args.folder_only:
        make_tree(tree)
        make_listing(listing, "/remote/frames")

    plain = [qvn, frames]
    for option in (["--sequences"], ["--json"], ["--duplicates"], ["--first", "1", "--last", "1000000"],
                   ["--sequences", "--json", "--duplicates", "--first", "1", "--last", "1000000"],
                   ["--frame-list"], ["--sequences", "--frame-list"], ["--frames", "1-1000000x2"],
                   ["--empty", "--ranges"]):
        compare(" ".join(option)[:28], [qvn, *option, frames], "plain check", plain, args.runs)
    # A sequence picked by a pattern in place of the folder, in each of its forms.
    pattern = os.path.join(frames, "shot.%07d.exr")
    for label, command in (("shot.%07d.exr", [qvn, pattern]),
                           ("--frame-list shot.%07d.exr", [qvn, "--frame-list", pattern]),
                           ("shot.1-1000000@@@@@@@.exr",
                            [qvn, os.path.join(frames, "shot.1-1000000@@@@@@@.exr")])):
        compare(label, command, "plain check", plain, args.runs)
    if args.folder_only:
        return
    find_tree = ["find", tree, "-printf", ""]
    compare("-r TREE", [qvn, "-r", tree], "find TREE -printf ''", find_tree, args.runs)
    compare("-r TREE, one reader", ["env", "QVN_READERS=1", qvn, "-r", tree],
            "find TREE -printf ''", find_tree, args.runs)
    compare("--names FILE", [qvn, "--names", listing], "sort -n FILE",
            ["sort", "-n", listing], args.runs)


if __name__ == "__main__":
    main()
