#!/usr/bin/env python3
"""End-to-end films: cannoncar --headless --video, read back with ffprobe and ffmpeg.

Usage: e2e_video.py CANNONCAR TEXTURE_DIR
Exits 77 (skipped) when ffprobe or ffmpeg is not installed.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

BINARY = os.environ.get("CANNONCAR", "build/debug/cannoncar")
TEXTURES = os.environ.get("CANNONCAR_TEXTURES", "textures")
SKIP = 77
WIDTH, HEIGHT = 800, 600
# A film's picture against the screenshot of the same frame: the codec's loss leaves most values
# within a few levels; edges and fine texture move more, in a small part of the picture.
MEAN_LOSS = 4
FAR = 24
MOST_FAR = 0.005


def probe(path):
    """The film's video stream as ffprobe reads it, every picture decoded and counted."""
    r = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                        "-show_entries",
                        "stream=codec_name,width,height,r_frame_rate,nb_read_frames",
                        "-of", "json", path], capture_output=True, text=True, timeout=300)
    assert r.returncode == 0 and not r.stderr, "ffprobe: " + r.stderr
    return json.loads(r.stdout)["streams"][0]


def rgb(path):
    """Every picture of a film, or a PNG's one, as RGB bytes, decoded by ffmpeg."""
    r = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt",
                        "rgb24", "-"], capture_output=True, timeout=300)
    assert r.returncode == 0, "ffmpeg: " + r.stderr.decode()
    size = WIDTH * HEIGHT * 3
    return [r.stdout[i:i + size] for i in range(0, len(r.stdout), size)]


def difference(a, b):
    """(mean difference of the values, the share of them more than FAR apart)."""
    d = [abs(x - y) for x, y in zip(a, b)]
    return sum(d) / len(d), sum(1 for x in d if x > FAR) / len(d)


class Films(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        os.symlink(os.path.abspath(TEXTURES), os.path.join(self.dir, "textures"))

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def run_game(self, *options, check=True):
        r = subprocess.run([BINARY, "--headless", *options], cwd=self.dir, capture_output=True,
                           timeout=600, env=dict(os.environ, LC_ALL="C.UTF-8"))
        if check:
            self.assertEqual(r.returncode, 0, r.stderr.decode())
            self.assertNotIn("cannoncar:", r.stderr.decode())
        return r

    def write(self, name, text):
        with open(self.path(name), "w") as f:
            f.write(text)

    def test_a_film_is_every_frame_at_the_pace_and_shows_what_the_screenshots_show(self):
        self.run_game("--frames", "1", "--screenshot", "first.png")
        self.run_game("--frames", "300", "--screenshot", "last.png")
        first, last = rgb(self.path("first.png"))[0], rgb(self.path("last.png"))[0]
        for name, codec in (("g.mp4", "h264"), ("g.webm", "vp9")):
            with self.subTest(name):
                self.run_game("--frames", "300", "--video", name)
                stream = probe(self.path(name))
                self.assertEqual(stream["codec_name"], codec)
                self.assertEqual((stream["width"], stream["height"]), (WIDTH, HEIGHT))
                self.assertEqual(stream["r_frame_rate"], "60/1")
                self.assertEqual(int(stream["nb_read_frames"]), 300)
                pictures = rgb(self.path(name))
                self.assertEqual(len(pictures), 300)
                for picture, shot, other, which in ((pictures[0], first, last, "first"),
                                                    (pictures[-1], last, first, "last")):
                    mean, far = difference(picture, shot)
                    self.assertLess(mean, MEAN_LOSS, which)
                    self.assertLess(far, MOST_FAR, which)
                    # and it is that frame: the other one is several times farther
                    self.assertLess(2 * far, difference(picture, other)[1], which)

    def test_a_recorded_game_films_as_many_frames_as_its_run_had(self):
        # A record ends with ctrl-x where the run ended: 150 frames ran, at the pace given.
        self.write("game.keys", "0 w w w\n20 a\n40 space\n90 d d\n150 ctrl-x\n")
        self.run_game("--keys", "game.keys", "--frames", "100000", "--fps", "30", "--video",
                      "replay.webm")
        stream = probe(self.path("replay.webm"))
        self.assertEqual(int(stream["nb_read_frames"]), 150)
        self.assertEqual(stream["r_frame_rate"], "30/1")

    def test_ctrl_m_makes_a_new_film_each_time_and_names_it(self):
        self.write("game.keys", "10 ctrl-m\n40 ctrl-m\n50 ctrl-m\n")
        open(self.path("film00010.mp4"), "w").close()  # a name already taken is skipped
        r = self.run_game("--keys", "game.keys", "--frames", "60")
        lines = [l for l in r.stdout.decode().splitlines() if l.startswith("ctrl-m: ")]
        self.assertEqual(lines, ["ctrl-m: filming to film00010-2.mp4 from frame 10",
                                 "ctrl-m: film00010-2.mp4, 30 frames",
                                 "ctrl-m: filming to film00050.mp4 from frame 50",
                                 "ctrl-m: film00050.mp4, 10 frames"])
        self.assertEqual(os.path.getsize(self.path("film00010.mp4")), 0)
        for name, frames in (("film00010-2.mp4", 30), ("film00050.mp4", 10)):
            self.assertEqual(int(probe(self.path(name))["nb_read_frames"]), frames, name)

    def test_a_stop_signal_mid_film_leaves_a_whole_film_of_every_frame_run(self):
        for name in ("cut.mp4", "cut.webm"):
            with self.subTest(name):
                trace = name + ".jsonl"
                game = subprocess.Popen([BINARY, "--headless", "--frames", "1000000", "--video",
                                         name, "--trace", trace], cwd=self.dir,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                deadline = time.monotonic() + 120
                while time.monotonic() < deadline and (
                        not os.path.exists(self.path(trace)) or
                        os.path.getsize(self.path(trace)) < 2_000_000):
                    time.sleep(0.1)
                game.send_signal(signal.SIGTERM)
                _, err = game.communicate(timeout=120)
                with open(self.path(trace), encoding="utf-8") as f:
                    frames = sum(1 for line in f if line.startswith('{"frame"'))
                self.assertGreater(frames, 10)
                self.assertEqual(int(probe(self.path(name))["nb_read_frames"]), frames,
                                 err.decode())

    def test_a_refused_film_leaves_every_file_as_it_was(self):
        self.write("old.mp4", "the player's own\n")
        cases = [
            (["--video", "g.avi"], "cannot write film 'g.avi': its extension names no film "
                                   "format (known: .mp4 (H.264), .webm (VP9))", "g.avi"),
            (["--video", "missing/g.mp4"], "cannot write film 'missing/g.mp4'", None),
            (["--video", "s.mp4", "--screenshot", "s.mp4"],
             "--screenshot 's.mp4' and --video 's.mp4' are one file", "s.mp4"),
            (["--video", "old.mp4", "--keys", "missing.keys"], "missing.keys", None),
        ]
        for options, said, not_made in cases:
            with self.subTest(options):
                r = self.run_game("--frames", "5", *options, check=False)
                err = r.stderr.decode()
                self.assertEqual(r.returncode, 2, err)
                self.assertIn(said, err)
                self.assertEqual(sum(1 for l in err.splitlines() if l.startswith("cannoncar:")),
                                 1, err)
                if not_made:
                    self.assertFalse(os.path.exists(self.path(not_made)))
                with open(self.path("old.mp4")) as f:
                    self.assertEqual(f.read(), "the player's own\n")


if __name__ == "__main__":
    if len(sys.argv) > 1:
        BINARY = os.path.abspath(sys.argv.pop(1))
    if len(sys.argv) > 1:
        TEXTURES = os.path.abspath(sys.argv.pop(1))
    missing = [tool for tool in ("ffprobe", "ffmpeg") if not shutil.which(tool)]
    if missing:
        print("skipped: %s not installed" % ", ".join(missing))
        sys.exit(SKIP)
    unittest.main()
