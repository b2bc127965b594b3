#!/usr/bin/env python3
"""qvn-check --merge of shard documents against the runs that made them, in one run.

A listing of SHARDS x PATHS lines (shot.0000000001.exr ... in one folder, every --skip-th number
left out, from build/linux/bench/serial_lines) is cut into SHARDS parts by prefix: part k holds
the numbers k x PATHS + 1 ... Each round, in turns:
  - each part through `qvn-check --names - --json --shard` into a file (the shards' run: their
    sum, and the longest alone, which is the wall time where every part has a machine);
  - the whole listing through `qvn-check --names - --json` (one run over everything);
  - `qvn-check --merge --json` of the parts, whose document must equal the whole's, byte for byte.
It prints the median times, the merge's ratio to the shards' sum and to the longest shard, the
peak memory of each (through time(1)) and the shard documents' size. Build with -DQVN_BENCH=ON.

    bench/merge.py [--qvn-check PATH] [--serial-lines PATH] [--dir DIR] [--shards N]
                   [--paths N] [--skip N] [--runs N]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.join(HERE, "..", "build", "linux")


def timed(command, stdin_command=None, output=None):
    """Wall time and peak memory in MiB of `command`, fed by `stdin_command` where given."""
    with tempfile.NamedTemporaryFile("r") as peak, open(output or os.devnull, "wb") as out:
        start = time.perf_counter()
        feeder = subprocess.Popen(stdin_command, stdout=subprocess.PIPE) if stdin_command else None
        status = subprocess.run(["/usr/bin/time", "-q", "-f", "%M", "-o", peak.name, *command],
                                stdin=feeder.stdout if feeder else subprocess.DEVNULL,
                                stdout=out, stderr=subprocess.DEVNULL).returncode
        if feeder:
            feeder.stdout.close()
            feeder.wait()
        elapsed = time.perf_counter() - start
        kib = int(peak.read().split()[-1])
    if status not in (0, 1):
        sys.exit(f"{' '.join(command)} ended with status {status}")
    return elapsed, kib / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--qvn-check", default=os.path.join(BUILD, "qvn-check"))
    parser.add_argument("--serial-lines", default=os.path.join(BUILD, "bench", "serial_lines"))
    parser.add_argument("--dir", default=None, help="where the documents go (a scratch folder)")
    parser.add_argument("--shards", type=int, default=8)
    parser.add_argument("--paths", type=int, default=10_000_000, help="paths in each shard")
    parser.add_argument("--skip", type=int, default=97)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    qvn, lines = args.qvn_check, args.serial_lines
    with tempfile.TemporaryDirectory(dir=args.dir) as scratch:
        parts = [os.path.join(scratch, f"part-{k}.json") for k in range(args.shards)]
        whole_doc = os.path.join(scratch, "whole.json")
        merged_doc = os.path.join(scratch, "merged.json")
        sums, longest, wholes, merges = [], [], [], []
        peaks = {"shard": 0.0, "whole": 0.0, "merge": 0.0}
        for _ in range(args.runs):
            shard_times = []
            for k, part in enumerate(parts):
                first = str(k * args.paths + 1)
                t, rss = timed([qvn, "--names", "-", "--json", "--shard"],
                               [lines, str(args.paths), str(args.skip), first], part)
                shard_times.append(t)
                peaks["shard"] = max(peaks["shard"], rss)
            sums.append(sum(shard_times))
            longest.append(max(shard_times))
            t, rss = timed([qvn, "--names", "-", "--json"],
                           [lines, str(args.paths * args.shards), str(args.skip)], whole_doc)
            wholes.append(t)
            peaks["whole"] = max(peaks["whole"], rss)
            t, rss = timed([qvn, "--merge", "--json", *parts], None, merged_doc)
            merges.append(t)
            peaks["merge"] = max(peaks["merge"], rss)
            if open(whole_doc, "rb").read() != open(merged_doc, "rb").read():
                sys.exit("the merged document differs from the whole run's")
        size = sum(os.path.getsize(p) for p in parts) / 2**20
        merge = statistics.median(merges)
        print(f"{args.shards} shards of {args.paths:,} paths, every {args.skip}th left out, "
              f"{args.runs} runs, load {os.getloadavg()[0]:.1f}, {os.cpu_count()} cores")
        print(f"shards' run, sum      {statistics.median(sums):8.3f} s   peak {peaks['shard']:.1f} MiB")
        print(f"longest shard         {statistics.median(longest):8.3f} s")
        print(f"one run over the whole {statistics.median(wholes):7.3f} s   peak {peaks['whole']:.1f} MiB")
        print(f"merge                 {merge:8.3f} s   peak {peaks['merge']:.1f} MiB, "
              f"documents {size:.1f} MiB; equal to the whole run's")
        print(f"merge / shards' sum   {merge / statistics.median(sums):8.3f}")
        print(f"merge / longest shard {merge / statistics.median(longest):8.3f}")


if __name__ == "__main__":
    main()
