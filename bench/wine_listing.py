#!/usr/bin/env python3
"""Times qvn-check.exe under Wine against the FindFirstFileExW loop on one folder.

Creates DIR (default: a folder under the system's temporary folder) holding shot.0000001.exr ...
with every 97th number left out, starts a wineserver that stays for the whole run (so that no
run pays for starting it), then runs in turns, in the same run: an empty folder listed (what
starting a Wine process costs), bench/win_list_loop.exe with FindFirstFileExW (the loop the
program used before), with the names alone and with types (the program's two listings), the plain
`qvn-check.exe DIR` (names alone), `qvn-check.exe --rule frame DIR` (types), and, given
--baseline, another build's qvn-check.exe. Prints each command's median time and its ratio to the
FindFirstFileExW loop, with and without the cost of starting a process.

    bench/wine_listing.py [--build DIR] [--prefix DIR] [--baseline QVN-CHECK.EXE] [--dir DIR]
                          [--count N] [--runs N] [--keep]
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
    with os.scandir(folder) as entries:
        if sum(1 for _ in entries) == count - count // 97:
            return
    for n in range(1, count + 1):
        if n % 97:
            os.close(os.open(os.path.join(folder, f"shot.{n:07d}.exr"), os.O_CREAT | os.O_WRONLY))


def windows_path(path):
    """The path as Wine shows the Linux root, drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def timed(command):
    start = time.perf_counter()
    status = subprocess.run(["wine", *command], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL).returncode
    return time.perf_counter() - start, status


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(here, "..", "build", "windows"))
    parser.add_argument("--prefix", help="the Wine prefix (default: the build's, as its tests use)")
    parser.add_argument("--baseline", help="another build's qvn-check.exe, timed beside this one")
    parser.add_argument("--dir")
    parser.add_argument("--count", type=int, default=100_000)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--keep", action="store_true", help="keep the folder for the next run")
    args = parser.parse_args()

    os.environ["WINEPREFIX"] = os.path.abspath(args.prefix or os.path.join(args.build, "wineprefix"))
    os.environ["WINEDEBUG"] = "-all"
    if not os.path.isfile(os.path.join(os.environ["WINEPREFIX"], "system.reg")):
        sys.exit(f"no Wine prefix at {os.environ['WINEPREFIX']}: run the windows tests once, "
                 "or give --prefix")
    scratch = tempfile.mkdtemp(prefix="qvn-wine-bench-")
    folder = args.dir or os.path.join(scratch, "frames")
    empty = os.path.join(scratch, "empty")
    os.makedirs(empty)
    print(f"making {args.count} entries in {folder} ...", flush=True)
    make_folder(folder, args.count)
    loop = os.path.join(args.build, "bench", "win_list_loop.exe")
    check = os.path.join(args.build, "qvn-check.exe")
    target = windows_path(folder)
    commands = {
        "start (empty folder)": [loop, "names", windows_path(empty)],
        "FindFirstFileExW loop": [loop, "find", target],
        "names loop": [loop, "names", target],
        "types loop": [loop, "types", target],
        "qvn-check.exe": [check, target],
        "qvn-check.exe --rule frame": [check, "--rule", "frame", target],
    }
    if args.baseline:
        commands["baseline qvn-check.exe"] = [args.baseline, target]
    server = subprocess.Popen(["wineserver", "-f", "-p"])
    try:
        for name, command in commands.items():  # warms the caches, and checks every command
            status = timed(command)[1]
            if status not in (0, 1):
                sys.exit(f"{name} failed with exit status {status}")
        times = {name: [] for name in commands}
        for _ in range(args.runs):
            for name, command in commands.items():
                times[name].append(timed(command)[0])
        median = {name: statistics.median(values) for name, values in times.items()}
        start = median["start (empty folder)"]
        floor = median["FindFirstFileExW loop"]
        print(f"{'command':28} {'median':>10} {'ratio':>6} {'less start':>11}   "
              f"({args.runs} runs, load {os.getloadavg()[0]:.1f}, {os.cpu_count()} cores)")
        for name in commands:
            print(f"{name:28} {median[name] * 1000:8.1f} ms {median[name] / floor:6.2f} "
                  f"{max(median[name] - start, 0) / (floor - start):11.2f}")
    finally:
        subprocess.run(["wineserver", "-k"], check=False)
        server.wait()
        if args.keep and not args.dir:
            print(f"kept {folder}")
        else:
            shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
