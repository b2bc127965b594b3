#!/usr/bin/env python3
"""qvn-check --watch against a writer process that creates, renames and deletes frames as a
renderer does. Every wait has a deadline; nothing waits a fixed time.

    QVN_CHECK=build/linux/qvn-check tests/cli/watch_test.py [Case.test_name]

QVN_CHECK_RUNNER, where set, is the command that runs it (wine for qvn-check.exe).
"""
import json
import os
import selectors
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
WRITER = os.path.join(HERE, "watch_writer.py")
RESOURCES = os.path.join(HERE, "..", "..", "resources")
# Seconds for any one wait: a deadline catches a hang, so a loaded two-core machine meets it with
# minutes to spare; the one the other tests take (tests/support/wait_deadline.h).
DEADLINE = int(os.environ.get("QVN_WAIT_SECONDS") or 180)


class Watch:
    """qvn-check --watch running, its two streams read line by line under a deadline."""

    def __init__(self, args, cwd):
        runner = shlex.split(os.environ.get("QVN_CHECK_RUNNER", ""))
        program = os.path.abspath(os.environ["QVN_CHECK"])
        self.proc = subprocess.Popen([*runner, program, "--watch", *args], cwd=cwd,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.sel = selectors.DefaultSelector()
        self.buffers = {}
        for stream in (self.proc.stdout, self.proc.stderr):
            os.set_blocking(stream.fileno(), False)
            self.sel.register(stream, selectors.EVENT_READ)
            self.buffers[stream] = b""
        self.lines = {self.proc.stdout: [], self.proc.stderr: []}

    def _pump(self, until):
        end = time.monotonic() + DEADLINE
        while not until():
            left = end - time.monotonic()
            if left <= 0 or not self.sel.get_map():
                return False
            for key, _ in self.sel.select(left):
                chunk = key.fileobj.read()
                if not chunk:
                    self.sel.unregister(key.fileobj)
                    continue
                data = self.buffers[key.fileobj] + chunk
                *whole, self.buffers[key.fileobj] = data.split(b"\n")
                self.lines[key.fileobj] += [w.decode() for w in whole]
        return True

    def wait_line(self, stream, text, times=1):
        lines = self.lines[stream]
        assert self._pump(lambda: lines.count(text) >= times), \
            f"no line {text!r} in time: {lines}, errors: {self.lines[self.proc.stderr]}"

    def started(self):
        self._pump(lambda: any(l.startswith("qvn-check: watching") for l in self.lines[self.proc.stderr]))
        return self

    def output(self):
        return self.lines[self.proc.stdout]

    def end(self):
        """The lines of standard output and the status, once it has ended by itself."""
        assert self._pump(lambda: not self.sel.get_map()), "the watch did not end in time"
        return self.output(), self.proc.wait(timeout=DEADLINE)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.sel.close()
        self.proc.stdout.close()
        self.proc.stderr.close()


def write(folder, *steps):
    subprocess.run([sys.executable, WRITER, folder, *steps], check=True, timeout=DEADLINE)


class WatchTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="qvn-watch-")
        self.watches = []

    def tearDown(self):
        for w in self.watches:
            w.kill()
        shutil.rmtree(self.dir)

    def frames(self, *numbers, folder=None):
        folder = folder or self.dir
        for n in numbers:
            open(os.path.join(folder, f"shot.{n:04d}.exr"), "wb").close()

    def watch(self, *args):
        w = Watch([*args, self.dir], self.dir)
        self.watches.append(w)
        return w.started()

    def test_a_render_is_followed_to_its_last_frame(self):
        self.frames(1, 2, 3, 5)
        w = self.watch("--first", "1", "--last", "8")
        write(self.dir, "put:shot.0004.exr", "new:shot.0006.exr", "del:shot.0002.exr",
              "put:shot.0007.exr", "mv:shot.0006.exr>.shot.0006.exr.old", "new:shot.0002.exr",
              "mv:.shot.0006.exr.old>shot.0006.exr", "put:shot.0008.exr")
        lines, status = w.end()
        self.assertEqual(lines, ["filled 4 (3 missing)", "filled 6 (2 missing)",
                                 "missing 2 (3 missing)", "filled 7 (2 missing)",
                                 "missing 6 (3 missing)", "filled 2 (2 missing)",
                                 "filled 6 (1 missing)", "filled 8 (0 missing)"])
        self.assertEqual(status, 0)

    def test_each_sequence_is_followed_on_its_own(self):
        for name in ("beauty.0001.exr", "beauty.0002.exr", "depth.0001.exr", "notes.txt"):
            open(os.path.join(self.dir, name), "wb").close()
        w = self.watch("--sequences", "--first", "1", "--last", "3")
        write(self.dir, "put:depth.0003.exr", "put:beauty.0003.exr", "del:beauty.0001.exr",
              "put:beauty.0001.exr", "put:depth.0002.exr")
        lines, status = w.end()
        self.assertEqual(lines, ["depth.%04d.exr: filled 3 (1 missing)",
                                 "beauty.%04d.exr: filled 3 (0 missing)",
                                 "beauty.%04d.exr: missing 1 (1 missing)",
                                 "beauty.%04d.exr: filled 1 (0 missing)",
                                 "depth.%04d.exr: filled 2 (0 missing)",
                                 "beauty.%04d.exr: 1 to 3, 3 entries, 0 missing",
                                 "depth.%04d.exr: 1 to 3, 3 entries, 0 missing"])
        self.assertEqual(status, 0)

    def test_frames_all_there_end_it_at_once(self):
        self.frames(1, 2, 3)
        lines, status = self.watch("--first", "1", "--last", "3").end()
        self.assertEqual((lines, status), ([], 0))

    def test_idle_ends_it_with_the_report_of_the_moment(self):
        self.frames(1, 2, 3)
        w = self.watch("--idle", "0.5")
        write(self.dir, "put:shot.0006.exr", "put:shot.0004.exr")
        lines, status = w.end()
        self.assertEqual(lines, ["missing 4-5 (2 missing)", "filled 4 (1 missing)", "5"])
        self.assertEqual(status, 1)

    def test_ctrl_c_ends_it_with_the_status_of_the_moment(self):
        cases = [([1, 2], "put:shot.0004.exr", "missing 3 (1 missing)", ["3"], 1),
                 ([1, 2, 4], "put:shot.0003.exr", "filled 3 (0 missing)", [], 0)]
        for there, step, line, report, status in cases:
            with self.subTest(step=step):
                shutil.rmtree(self.dir)
                os.mkdir(self.dir)
                self.frames(*there)
                w = self.watch()
                write(self.dir, step)
                w.wait_line(w.proc.stdout, line)
                w.proc.send_signal(signal.SIGINT)
                lines, got = w.end()
                self.assertEqual(lines, [line, *report])
                self.assertEqual(got, status)

    def test_json_lines_then_the_document(self):
        self.frames(1)
        w = self.watch("--json", "--first", "1", "--last", "3")
        write(self.dir, "put:shot.0003.exr", "put:shot.0002.exr")
        lines, status = w.end()
        objects = [json.loads(line) for line in lines]
        try:
            import jsonschema
        except ImportError:
            self.skipTest("python3-jsonschema is not installed, which checks the lines' form")
        for line, schema in ((objects[0], "qvn-check-watch"), (objects[1], "qvn-check-watch"),
                             (objects[2], "qvn-check")):
            with open(os.path.join(RESOURCES, schema + ".schema.json")) as f:
                jsonschema.Draft202012Validator(json.load(f)).validate(line)
        self.assertEqual(objects[:2], [
            {"change": "filled", "path": self.dir, "first": 3, "last": 3, "missing_count": 1},
            {"change": "filled", "path": self.dir, "first": 2, "last": 2, "missing_count": 0}])
        self.assertEqual(len(objects), 3)
        self.assertEqual(objects[2]["schema"], 2)
        self.assertEqual(objects[2]["folders"][0]["outcome"], "none_missing")
        self.assertEqual(status, 0)

    def test_a_folder_made_in_a_tree_is_followed(self):
        self.frames(1)
        w = self.watch("-r", "--rule", "frame", "--idle", "0.5")
        write(self.dir, "mkdir:sub", "put:sub/shot.0001.exr", "put:sub/shot.0003.exr")
        lines, status = w.end()
        lines = [line.replace("\\", "/") for line in lines]  # as qvn-check.exe joins them
        sub = os.path.join(self.dir, "sub")
        self.assertEqual(lines[0], f"{sub}: missing 2 (1 missing)")
        self.assertEqual(lines[1:], [f"{sub}:", "2"])
        self.assertEqual(status, 1)

    def test_a_folder_wiped_and_made_again_is_followed_again(self):
        # Each frame after a return waits for its line, so that the listing made on the return
        # and the change told for the frame cannot join two frames in one line.
        out = os.path.join(self.dir, "out")
        os.mkdir(out)
        self.frames(1, 2, folder=out)
        w = Watch(["--first", "1", "--last", "3", out], self.dir)
        self.watches.append(w)
        w.started()
        write(self.dir, "del:out/shot.0001.exr", "del:out/shot.0002.exr", "rmdir:out")
        w.wait_line(w.proc.stdout, "folder gone (3 missing)")
        write(self.dir, "mkdir:out")
        w.wait_line(w.proc.stdout, "folder back (3 missing)")
        write(self.dir, "put:out/shot.0001.exr")
        w.wait_line(w.proc.stdout, "filled 1 (2 missing)")
        write(self.dir, "mv:out>out.old", "mkdir:out")
        w.wait_line(w.proc.stdout, "folder back (3 missing)", times=2)
        write(self.dir, "put:out/shot.0002.exr")
        w.wait_line(w.proc.stdout, "filled 2 (2 missing)")
        write(self.dir, "put:out/shot.0001.exr", "write:out/shot.0003.exr")
        lines, status = w.end()
        self.assertEqual(lines, [
            "missing 1 (2 missing)", "missing 2 (3 missing)", "folder gone (3 missing)",
            "folder back (3 missing)", "filled 1 (2 missing)", "missing 1 (3 missing)",
            "folder gone (3 missing)", "folder back (3 missing)", "filled 2 (2 missing)",
            "filled 1 (1 missing)", "filled 3 (0 missing)"])
        errors = w.lines[w.proc.stderr]
        self.assertIn(f"qvn-check: the folder {out} went; watching for it to come back", errors)
        self.assertEqual(status, 0)

    def test_a_frame_counts_once_its_writer_closes_it(self):
        # Frame 2 is held open while frame 3 is put in place after it: the line for 3, told
        # after whatever the creation of 2 made, shows that 2 did not count while written.
        self.frames(1)
        w = self.watch("--first", "1", "--last", "3")
        with open(os.path.join(self.dir, "shot.0002.exr"), "wb") as held:
            held.write(b"half")
            held.flush()
            write(self.dir, "put:shot.0003.exr")
            w.wait_line(w.proc.stdout, "filled 3 (1 missing)")
            held.write(b" and the rest")
        lines, status = w.end()
        self.assertEqual(lines, ["filled 3 (1 missing)", "filled 2 (0 missing)"])
        self.assertEqual(status, 0)

    def test_a_pattern_is_watched_for_its_sequence_alone(self):
        for name in ("beauty.0001.exr", "depth.0001.exr", "readme1.txt"):
            open(os.path.join(self.dir, name), "wb").close()
        w = Watch([os.path.join(self.dir, "beauty.1-2#.exr")], self.dir)
        self.watches.append(w)
        w.started()
        write(self.dir, "put:depth.0002.exr", "put:beauty.0002.exr")
        lines, status = w.end()
        self.assertEqual(lines[0], "beauty.1-2#.exr: filled 2 (0 missing)")
        self.assertEqual(len(lines), 2, lines)  # the report's one line follows
        self.assertEqual(status, 0)

    def test_notes_beside_a_render_do_not_hold_the_watch(self):
        for name in ("beauty.1001.exr", "readme1.txt"):
            open(os.path.join(self.dir, name), "wb").close()
        w = self.watch("--sequences", "--frames", "1001-1002")
        write(self.dir, "del:beauty.1001.exr", "put:beauty.1001.exr", "put:beauty.1002.exr")
        lines, _ = w.end()
        self.assertEqual(lines[:3], ["beauty.%d.exr: missing 1001 (2 missing)",
                                     "beauty.%d.exr: filled 1001 (1 missing)",
                                     "beauty.%d.exr: filled 1002 (0 missing)"])

    def filled_numbers(self, lines):
        """The numbers that the lines fill, each line being one of "filled N" or "filled A-B"."""
        filled = set()
        for line in lines:
            kind, numbers, _ = line.split(" ", 2)
            self.assertEqual(kind, "filled", line)
            first, _, last = numbers.partition("-")
            filled.update(range(int(first), int(last or first) + 1))
        return filled

    def test_keeps_up_with_ten_thousand_frames_a_second(self):
        # 100,000 frames, half of them there at the start with a gap in every thousand, the
        # rest renamed into place at 10,000 a second; bench/watch_lag.py runs a million.
        total, there = 100_000, 50_000
        gaps = set(range(1000, there + 1, 1000))
        self.frames(*(n for n in range(1, there + 1) if n not in gaps))
        w = self.watch("--first", "1", "--last", str(total))
        write(self.dir, "--render", "shot.%04d.exr", str(there + 1), str(total), "10000")
        write(self.dir, *(f"put:shot.{n:04d}.exr" for n in sorted(gaps)))
        lines, status = w.end()
        filled = self.filled_numbers(lines)
        self.assertEqual(filled, gaps | set(range(there + 1, total + 1)))
        self.assertTrue(lines[-1].endswith("(0 missing)"), lines[-1])
        self.assertEqual(status, 0)

    def test_changes_the_kernel_dropped_are_found_by_listing_again(self):
        # Stopped, the watch reads nothing while more frames come than inotify's queue holds;
        # it can only end if the overflow made it list the folder again.
        try:
            with open("/proc/sys/fs/inotify/max_queued_events") as f:
                queue = int(f.read())
        except OSError:
            self.skipTest("no /proc/sys/fs/inotify/max_queued_events: not Linux's inotify")
        if queue > 200_000:
            self.skipTest(f"inotify's queue holds {queue} changes, too many to fill here")
        total = queue + 1000
        self.frames(1)
        w = self.watch("--first", "1", "--last", str(total))
        os.kill(w.proc.pid, signal.SIGSTOP)
        try:
            self.frames(*range(2, total + 1))
        finally:
            os.kill(w.proc.pid, signal.SIGCONT)
        lines, status = w.end()
        filled = self.filled_numbers(lines)
        self.assertEqual(filled, set(range(2, total + 1)))
        self.assertEqual(status, 0)


if __name__ == "__main__":
    unittest.main()
