#!/usr/bin/env python3
"""End-to-end: runs cut short. SIGINT, SIGTERM and SIGHUP end a game as closing its window does,
its trace closed by its closing line; a killed run leaves a trace without one (it reads as cut) and
a key record whose whole lines replay. A reader that goes (SIGPIPE) and a file size limit (SIGXFSZ)
are failed writes; a slow reader of the trace still gets the whole of it after a stop signal; a stop
signal lets ctrl-w write every queued frame.

Usage: e2e_interruption.py CANNONCAR
The window case runs under Xvfb and is skipped when Xvfb is not installed.
"""
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from harness import Xvfb
from png_read import read_png
from trace_file import closing_fault, trace_lines

BINARY = os.environ.get("CANNONCAR", "build/debug/cannoncar")
TOTALS = "총점수 : "
ENDLESS = "1000000000"
KEYS = ["w", "w", "s", "a", "d", "j", "l", "i", "k", "space", "space", "r"]


_pictures = None


def can_draw_pictures():
    global _pictures
    if _pictures is None:
        with tempfile.TemporaryDirectory() as tmp:
            _pictures = subprocess.run([BINARY, "--headless", "--frames", "1", "--screenshot",
                                        "p.png"], cwd=tmp, capture_output=True).returncode == 0
    return _pictures


def env(**extra):
    e = dict(os.environ, LC_ALL="C.UTF-8")
    e.pop("WAYLAND_DISPLAY", None)
    e.update(extra)
    return e


class Interruption(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        rng = random.Random(3)
        # keys every third frame, shots and resets among them, so trace and record both grow
        lines = ["%d %s" % (f, " ".join(rng.choice(KEYS) for _ in range(rng.randint(1, 5))))
                 for f in range(0, 100000, 3)]
        with open(self.path("keys.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def start(self, args, **extra):
        """The console goes to files: a pipe nobody reads while the game plays would fill."""
        self.out = open(self.path("out.txt"), "w+b")
        self.err = open(self.path("err.txt"), "w+b")
        self.addCleanup(self.out.close)
        self.addCleanup(self.err.close)
        return subprocess.Popen([BINARY] + args, cwd=self.dir, env=env(**extra),
                                stdout=self.out, stderr=self.err)

    def console(self):
        self.out.seek(0)
        self.err.seek(0)
        return self.out.read(), self.err.read()

    def wait_for_frames(self, game, trace, frames):
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            self.assertIsNone(game.poll(), "the game ended before it was interrupted")
            if os.path.exists(self.path(trace)):
                with open(self.path(trace), "rb") as f:
                    if f.read().count(b"\n") > frames:
                        return
            time.sleep(0.05)
        self.fail("no %d frames in %s" % (frames, trace))

    def whole_lines(self, name):
        with open(self.path(name), "rb") as f:
            data = f.read()
        return data[:data.rfind(b"\n") + 1].decode().splitlines(keepends=True)

    def replay(self, record, frames):
        r = subprocess.run([BINARY, "--headless", "--frames", str(frames), "--keys", record,
                            "--trace", "replay.jsonl"], cwd=self.dir, env=env(),
                           capture_output=True, timeout=300)
        self.assertEqual(r.returncode, 0, r.stderr)
        return self.whole_lines("replay.jsonl")

    def assert_closed_like_the_window(self, game, trace, status=0):
        game.wait(timeout=60)
        out, err = self.console()
        self.assertEqual(game.returncode, status, err)
        self.assertTrue(out.decode().rstrip("\n").split("\n")[-1].startswith(TOTALS), out[-300:])
        # the only host line allowed is the window's warning about this directory's textures
        faults = [l for l in err.decode().splitlines()
                  if l.startswith("cannoncar:") and "texture directory" not in l]
        if status == 0:
            self.assertEqual(faults, [])
        lines = self.whole_lines(trace)
        # the trace is whole: its closing line counts its frames
        frames = len(trace_lines(self.path(trace))) - 1
        # the signal is recorded as the close key, after that frame's script keys, in the frame
        # that never ran
        with open(self.path("played.keys")) as f:
            last = f.read().splitlines()[-1].split()
        self.assertEqual((last[0], last[-1]), (str(frames), "ctrl-x"))
        self.assertEqual(json.loads(lines[-2])["frame"], frames - 1)
        return lines

    def test_sigint_sigterm_and_sighup_end_a_headless_run_as_closing_the_window_does(self):
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                trace = sig.name + ".jsonl"
                game = self.start(["--headless", "--frames", ENDLESS, "--keys", "keys.txt",
                                   "--record", "played.keys", "--trace", trace])
                self.wait_for_frames(game, trace, 200)
                game.send_signal(sig)
                lines = self.assert_closed_like_the_window(game, trace)
                # the record alone replays the whole run, and ends it where the signal did
                self.assertEqual(self.replay("played.keys", ENDLESS), lines)

    @unittest.skipUnless(shutil.which("Xvfb"), "Xvfb is not installed")
    def test_sigint_ends_a_window_run_as_closing_the_window_does(self):
        with Xvfb() as x:
            # The GL driver that GLFW unloads at exit keeps blocks LeakSanitizer cannot name.
            asan = os.environ.get("ASAN_OPTIONS", "")
            game = self.start(["--keys", "keys.txt", "--record", "played.keys", "--trace",
                               "w.jsonl", "--fps", "200"], DISPLAY=x.display,
                              ASAN_OPTIONS=asan + ":detect_leaks=0")
            self.wait_for_frames(game, "w.jsonl", 30)
            game.send_signal(signal.SIGINT)
            lines = self.assert_closed_like_the_window(game, "w.jsonl")
        self.assertEqual(self.replay("played.keys", ENDLESS)[1:], lines[1:])

    def test_a_killed_run_leaves_whole_lines_that_replay(self):
        game = self.start(["--headless", "--frames", ENDLESS, "--keys", "keys.txt", "--record",
                           "played.keys", "--trace", "t.jsonl"])
        self.wait_for_frames(game, "t.jsonl", 300)
        game.kill()
        self.assertEqual(game.wait(timeout=60), -signal.SIGKILL)
        lines = self.whole_lines("t.jsonl")
        for line in lines:
            json.loads(line)
        # it has no closing line: it reads as cut, never as a shorter whole run
        with self.assertRaisesRegex(ValueError, "no closing line"):
            trace_lines(self.path("t.jsonl"))
        frames = len(lines) - 1
        self.assertGreaterEqual(frames, 300)
        # the record's whole lines reach at least as far as the trace's
        kept = self.whole_lines("played.keys")
        with open(self.path("kept.keys"), "w") as f:
            f.writelines(kept)
        self.assertGreaterEqual(int(kept[-1].split()[0]), frames - 3)
        self.assertEqual(self.replay("kept.keys", frames)[:-1], lines)

    def assert_record_ends_at_the_traces_end(self, trace):
        frames = len(trace_lines(self.path(trace))) - 1
        with open(self.path("played.keys")) as f:
            last = f.read().splitlines()[-1].split()
        self.assertEqual((last[0], last[-1]), (str(frames), "ctrl-x"))
        return frames

    def test_standard_output_whose_reader_goes_ends_a_headless_run_whole(self):
        # `cannoncar ... | head -1`: SIGPIPE once killed it mid-frame, the record without its end
        with open(self.path("views.keys"), "w") as f:
            f.writelines("%d ctrl-v\n" % frame for frame in range(100000))
        game = subprocess.Popen([BINARY, "--headless", "--frames", ENDLESS, "--keys",
                                 "views.keys", "--trace", "t.jsonl", "--record", "played.keys"],
                                cwd=self.dir, env=env(), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        game.stdout.readline()
        game.stdout.close()
        _, err = game.communicate(timeout=120)
        self.assertEqual(game.returncode, 1, err)
        self.assertEqual([l for l in err.decode().splitlines() if l.startswith("cannoncar:")],
                         ["cannoncar: cannot write standard output: Broken pipe"])
        self.assert_record_ends_at_the_traces_end("t.jsonl")
        self.assertEqual(self.replay("played.keys", ENDLESS), self.whole_lines("t.jsonl"))

    def read_fifo(self, fifo, reader, lines_before):
        """Opens the FIFO, reads `lines_before` lines, then hands it to reader(file)."""
        got = {}

        def run():
            with open(fifo, "rb") as f:
                got["lines"] = [f.readline() for _ in range(lines_before)]
                reader(f, got)

        thread = threading.Thread(target=run)
        thread.start()
        return thread, got

    def test_a_trace_reader_that_goes_fails_the_trace_and_ends_the_record(self):
        os.mkfifo(self.path("t.fifo"))
        thread, _ = self.read_fifo(self.path("t.fifo"), lambda f, got: None, 20)
        game = self.start(["--headless", "--frames", ENDLESS, "--keys", "keys.txt", "--trace",
                           "t.fifo", "--record", "played.keys"])
        thread.join(timeout=120)
        game.wait(timeout=120)
        out, err = self.console()
        self.assertEqual(game.returncode, 1, err)
        self.assertIn(TOTALS, out.decode())
        host = [l for l in err.decode().splitlines() if l.startswith("cannoncar:")]
        self.assertEqual(host, ["cannoncar: cannot write trace 't.fifo': Broken pipe"])
        with open(self.path("played.keys")) as f:
            self.assertTrue(f.read().splitlines()[-1].endswith("ctrl-x"))

    @unittest.skipUnless(shutil.which("Xvfb"), "Xvfb is not installed")
    def test_a_window_says_a_failed_trace_at_once_and_the_game_goes_on(self):
        os.mkfifo(self.path("t.fifo"))
        thread, _ = self.read_fifo(self.path("t.fifo"), lambda f, got: None, 5)
        with Xvfb() as x:
            asan = os.environ.get("ASAN_OPTIONS", "")
            game = self.start(["--keys", "keys.txt", "--record", "played.keys", "--trace",
                               "t.fifo", "--fps", "200"], DISPLAY=x.display,
                              ASAN_OPTIONS=asan + ":detect_leaks=0")
            thread.join(timeout=120)
            deadline = time.monotonic() + 60
            while b"cannot write trace" not in self.console()[1] and time.monotonic() < deadline:
                self.assertIsNone(game.poll(), "the game ended on a failed trace")
                time.sleep(0.05)
            with open(self.path("played.keys")) as f:
                recorded = len(f.read())
            time.sleep(1)
            self.assertIsNone(game.poll(), "the game ended on a failed trace")
            with open(self.path("played.keys")) as f:
                self.assertGreater(len(f.read()), recorded, "the record goes on")
            game.send_signal(signal.SIGINT)
            game.wait(timeout=60)
        out, err = self.console()
        self.assertEqual(game.returncode, 1, err)
        self.assertIn(TOTALS, out.decode())
        host = [l for l in err.decode().splitlines()
                if l.startswith("cannoncar:") and "texture directory" not in l]
        self.assertEqual(host, ["cannoncar: cannot write trace 't.fifo': Broken pipe"])
        with open(self.path("played.keys")) as f:
            self.assertTrue(f.read().splitlines()[-1].endswith("ctrl-x"))

    def test_a_slow_reader_gets_the_whole_trace_after_a_stop_signal(self):
        os.mkfifo(self.path("t.fifo"))

        def slowly(f, got):
            got["rest"] = b""
            while True:
                block = f.read1(2048)
                if not block:
                    return
                got["rest"] += block
                time.sleep(0.01)

        thread, got = self.read_fifo(self.path("t.fifo"), slowly, 1)
        game = self.start(["--headless", "--frames", ENDLESS, "--keys", "keys.txt", "--trace",
                           "t.fifo", "--record", "played.keys"])
        deadline = time.monotonic() + 60
        while got.get("rest", b"").count(b"\n") < 50 and time.monotonic() < deadline:
            time.sleep(0.05)
        game.send_signal(signal.SIGINT)
        thread.join(timeout=120)
        game.wait(timeout=60)
        out, err = self.console()
        self.assertEqual(game.returncode, 0, err)
        frames = got["rest"].splitlines(keepends=True)
        self.assertEqual(closing_fault(frames[-1], len(frames) - 1), None)
        self.assertEqual([json.loads(l)["frame"] for l in frames[:-1]], list(range(len(frames) - 1)))

    def test_a_reader_that_takes_nothing_is_given_up_on_after_a_stop_signal(self):
        os.mkfifo(self.path("t.fifo"))
        release = threading.Event()
        thread, _ = self.read_fifo(self.path("t.fifo"), lambda f, got: release.wait(120), 10)
        game = self.start(["--headless", "--frames", ENDLESS, "--keys", "keys.txt", "--trace",
                           "t.fifo", "--record", "played.keys"])
        time.sleep(2)  # the pipe fills; the game waits for room
        game.send_signal(signal.SIGTERM)
        stopped = time.monotonic()
        game.wait(timeout=60)
        took = time.monotonic() - stopped
        release.set()
        thread.join()
        out, err = self.console()
        self.assertEqual(game.returncode, 1, err)
        self.assertLess(took, 9, "the grace alarm ended it, not the host")
        self.assertIn(TOTALS, out.decode())
        host = [l for l in err.decode().splitlines() if l.startswith("cannoncar:")]
        self.assertEqual(host, ["cannoncar: cannot write trace 't.fifo': stopped by a signal; "
                                "its reader took nothing for 3 s"])
        with open(self.path("played.keys")) as f:
            self.assertTrue(f.read().splitlines()[-1].endswith("ctrl-x"))

    def assert_every_frame_written(self, out, before=()):
        said = [l for l in out.decode().splitlines() if l.startswith("ctrl-w: ")]
        self.assertEqual(len(said), 2, said)
        written = int(said[1].split()[1])
        pictures = sorted(p for p in os.listdir(self.dir)
                          if p.startswith("frame") and p.endswith(".png"))
        self.assertEqual(len(pictures), written)
        self.assertGreaterEqual(written, 5)
        for name in pictures:
            read_png(self.path(name))  # whole: a cut picture fails its checksums

    def wait_for_pictures(self, game, count):
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            self.assertIsNone(game.poll())
            if sum(p.endswith(".png") for p in os.listdir(self.dir)) >= count:
                return
            time.sleep(0.05)
        self.fail("no %d pictures written" % count)

    def test_a_stop_signal_lets_ctrl_w_write_every_queued_frame(self):
        if not can_draw_pictures():
            self.skipTest("this build draws no pictures")
        with open(self.path("w.keys"), "w") as f:
            f.write("0 ctrl-w\n")
        for sig in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=sig.name):
                game = self.start(["--headless", "--frames", ENDLESS, "--keys", "w.keys",
                                   "--size", "640x480"])
                self.wait_for_pictures(game, 6)
                game.send_signal(sig)
                game.wait(timeout=60)
                out, err = self.console()
                self.assertEqual(game.returncode, 0, err)
                self.assert_every_frame_written(out)
                for name in os.listdir(self.dir):
                    if name.endswith(".png"):
                        os.remove(self.path(name))

    @unittest.skipUnless(shutil.which("Xvfb"), "Xvfb is not installed")
    def test_a_stop_signal_lets_a_window_write_every_queued_frame(self):
        if not can_draw_pictures():
            self.skipTest("this build draws no pictures")
        with open(self.path("w.keys"), "w") as f:
            f.write("0 ctrl-w\n")
        with Xvfb() as x:
            asan = os.environ.get("ASAN_OPTIONS", "")
            game = self.start(["--keys", "w.keys", "--fps", "200", "--size", "640x480"],
                              DISPLAY=x.display, ASAN_OPTIONS=asan + ":detect_leaks=0")
            self.wait_for_pictures(game, 6)
            game.send_signal(signal.SIGINT)
            game.wait(timeout=60)
        out, err = self.console()
        self.assertEqual(game.returncode, 0, err)
        self.assert_every_frame_written(out)

    def test_a_stuck_run_still_ends_after_the_grace_time(self):
        # Viewpoint lines fill the pipe nobody reads, so the game blocks writing to it: the
        # signal's flag is never looked at, and after the grace time the signal ends the process.
        with open(self.path("views.txt"), "w") as f:
            f.write("0 " + " ".join(["ctrl-v"] * 5000) + "\n")
        game = subprocess.Popen([BINARY, "--headless", "--frames", ENDLESS, "--keys",
                                 "views.txt"], cwd=self.dir, env=env(), stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL)
        time.sleep(1)
        self.assertIsNone(game.poll())
        started = time.monotonic()
        game.send_signal(signal.SIGTERM)
        self.assertEqual(game.wait(timeout=60), -signal.SIGTERM)
        self.assertLess(time.monotonic() - started, 30)
        game.stdout.close()


if __name__ == "__main__":
    if len(sys.argv) > 1:
        BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
