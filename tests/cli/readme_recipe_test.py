#!/usr/bin/env python3
"""The README's recipes for listings too large for one machine, run as written under `set -e`
with GNU parallel: each part checked with --shard, then merged. The merge must come out as one
run over the whole listing, with its status.

    QVN_CHECK=build/linux/qvn-check tests/cli/readme_recipe_test.py [ReadmeRecipe.test_name]

The object store is a stand-in `aws` that prints the keys of a scratch listing under a prefix,
and blocks of 1 KB take the place of 200 MB so that the listing is cut into several parts.
"""
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
README = os.path.join(HERE, "..", "..", "README.md")
DEADLINE = 120  # seconds for a recipe, ample on two loaded cores

# Prints the keys of $KEYS that begin with --prefix, as `--output text` of Contents[].[Key].
FAKE_AWS = """#!/bin/sh
while [ $# -gt 0 ]; do
  if [ "$1" = --prefix ]; then prefix=$2; fi
  shift
done
grep -F -- "$prefix" "$KEYS" | while IFS= read -r key; do
  case $key in "$prefix"*) printf '%s\\n' "$key" ;; esac
done
"""


def recipes():
    """The shell blocks of the README's section on large listings, cut at each empty line."""
    with open(README, encoding="utf-8") as f:
        text = f.read()
    section = text.split("### Listings too large for one machine", 1)[1]
    block = re.search(r"```sh\n(.*?)```", section, re.S).group(1)
    return [part.strip() + "\n" for part in block.split("\n\n") if part.strip()]


def keys():
    """Ten prefixes' worth of frames in two folders, some left out, one folder cut by prefix."""
    lines = []
    for n in range(2000):
        if n % 97 == 13 or n % 250 == 7:
            continue
        lines.append(f"shots/{n:04d}.exr")
        if n % 3 == 0:
            lines.append(f"shots/{n % 10}/beauty.{n:04d}.exr")
    return "".join(line + "\n" for line in lines)


class ReadmeRecipe(unittest.TestCase):
    def setUp(self):
        self.program = os.path.abspath(os.environ["QVN_CHECK"])
        self.scratch = tempfile.mkdtemp(prefix="qvn-recipe-")
        self.addCleanup(shutil.rmtree, self.scratch)
        bin_dir = os.path.join(self.scratch, "bin")
        os.mkdir(bin_dir)
        os.symlink(self.program, os.path.join(bin_dir, "qvn-check"))
        aws = os.path.join(bin_dir, "aws")
        with open(aws, "w", encoding="utf-8") as f:
            f.write(FAKE_AWS)
        os.chmod(aws, stat.S_IRWXU)
        self.keys = os.path.join(self.scratch, "keys.txt")
        with open(self.keys, "w", encoding="utf-8") as f:
            f.write(keys())
        # A home of its own, where parallel finds its notice already acknowledged.
        os.makedirs(os.path.join(self.scratch, ".parallel"))
        open(os.path.join(self.scratch, ".parallel", "will-cite"), "w").close()
        self.env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"],
                        KEYS=self.keys, HOME=self.scratch, LC_ALL="C.UTF-8", LANGUAGE="")

    def run_recipe(self, script):
        return subprocess.run(["bash", "-e", "-c", script], cwd=self.scratch, env=self.env,
                              capture_output=True, timeout=DEADLINE, check=False)

    def whole(self, args):
        with open(self.keys, "rb") as listing:
            return subprocess.run([self.program, "--names", "-", *args], stdin=listing,
                                  capture_output=True, timeout=DEADLINE, check=False)

    def parts(self):
        return sorted(name for name in os.listdir(self.scratch) if name.startswith("part-"))

    def test_prefixes_checked_side_by_side(self):
        script = recipes()[0]
        self.assertIn("--shard", script)
        got = self.run_recipe(script)
        want = self.whole(["--sequences", "--frame-list"])
        self.assertEqual(want.returncode, 1, want.stderr)
        self.assertEqual(len(self.parts()), 10)
        self.assertEqual(got.stdout, want.stdout, got.stderr)
        self.assertEqual(got.returncode, want.returncode, got.stderr)

    def test_listing_cut_into_blocks(self):
        script = recipes()[1]
        self.assertIn("--block 200M", script)
        got = self.run_recipe(script.replace("--block 200M", "--block 1k"))
        want = self.whole(["--json"])
        self.assertEqual(want.returncode, 1, want.stderr)
        self.assertGreater(len(self.parts()), 3)
        report = os.path.join(self.scratch, "report.json")
        self.assertTrue(os.path.exists(report), got.stderr)
        with open(report, "rb") as f:
            self.assertEqual(f.read(), want.stdout, got.stderr)
        self.assertEqual(got.returncode, want.returncode, got.stderr)


if __name__ == "__main__":
    if shutil.which("parallel") is None:
        print("skipped: GNU parallel (Debian's parallel) is not installed")
        sys.exit(77)
    unittest.main()
