#!/usr/bin/env python3
"""End-to-end in a real window: cannoncar under Xvfb, keys typed with xdotool.

Usage: e2e_window.py CANNONCAR TEXTURE_DIR
Exits 77 (skipped) when Xvfb or xdotool is not installed.
"""
import itertools
import os
import subprocess
import time

import harness
from harness import START_VIEWPOINT, TOTALS, WindowTest, Xvfb, read_png


class WindowRun(WindowTest):
    def assertSkyAtTheTop(self, rows):
        # Most of the top row, not one pixel: a MiG climbing out of the band may cross any one
        # pixel in whichever frame the timing of the window catches.
        top = rows[2]
        blue = sum(1 for (r, g, b) in top if b > r)
        self.assertGreater(blue, len(top) * 3 // 4, "sky blue at the top: %s" % (top[len(top) // 2],))

    def test_keys_typed_in_the_window_play_and_replay_headless_frame_for_frame(self):
        with Xvfb() as x:
            game = self.game(x, "--record", "played.keys", "--trace", "window.jsonl")
            # One key at a time, with time between, so each lands in a frame of its own.
            for key in ["w", "w", "a", "space", "ctrl+w", "ctrl+w", "ctrl+p", "ctrl+o", "ctrl+o",
                        "ctrl+p", "shift+w", "ctrl+v", "wheel", "ctrl+v", "resize", "ctrl+w",
                        "ctrl+w", "ctrl+x"]:
                if key == "wheel":  # two notches forward
                    game.xdotool("click", "--repeat", "2", "4")
                elif key == "resize":
                    game.xdotool("windowsize", "--sync", game.window, "500", "300")
                else:
                    game.key(key)
                time.sleep(0.4)
                # A slow machine draws fewer frames in that time: two more frames make sure the
                # key has had a frame of its own before the next one comes.
                if key != "ctrl+x":
                    self.wait_for_frames("window.jsonl", 2)
            status, out, err = game.finish()
        self.assertEqual(status, 0, err)
        self.assertTrue(out.startswith("Press:\t'w' to increase speed.\n"), out[:200])
        totals = out.rstrip("\n").split("\n")[-1]
        self.assertRegex(totals, "^총점수 : \\d+  사용한 미사일 수 : 1$")
        self.assertNotIn("cannoncar:", err)

        # What the frames got, in order, with the game keys as typed; ctrl-x ends the run before
        # another frame, and the recording keeps it.
        window_trace = self.trace("window.jsonl")
        keys = [k for frame in window_trace[1:] for k in frame["keys"]]
        self.assertEqual(keys, [119, 119, 97, 32, "ctrl-w", "ctrl-w", "ctrl-p", "ctrl-o", "ctrl-o",
                                "ctrl-p", 87, "ctrl-v", "ctrl-v", "ctrl-w", "ctrl-w"])
        # ctrl-v showed the start-up camera, then the camera the wheel had moved forward: lower,
        # since it looks down.
        viewpoints = [l for l in out.splitlines() if l.startswith("Viewpoint = ")]
        self.assertEqual(len(viewpoints), 2, out)
        self.assertEqual(viewpoints[0], START_VIEWPOINT)
        before, after = [[float(v) for v in l[13:-1].split(",")] for l in viewpoints]
        self.assertLess(after[2], before[2] - 0.5)
        self.assertEqual(after[3:], before[3:])
        with open(self.path("played.keys"), encoding="utf-8") as f:
            recorded = [line.split() for line in f if line.strip() and not line.startswith("#")]
        self.assertEqual(recorded[-1], [str(len(window_trace) - 1), "ctrl-x"])
        pauses = [frame["pause"] for frame in window_trace[1:]]
        self.assertEqual(pauses.count(0) + pauses.count(1), len(pauses))
        self.assertGreater(pauses.count(1), 0, "ctrl-p paused the game")

        # ctrl-w wrote the frames between its two presses.
        pictures = self.pictures()
        self.assertGreater(len(pictures), 0)
        width, height, rows = read_png(self.path(pictures[0]))
        self.assertEqual((width, height), (800, 600))
        self.assertSkyAtTheTop(rows)
        green = sum(1 for row in rows[300:550:5] for (r, g, b) in row[50:350:5] if g > r + 60 and g > b + 60)
        self.assertGreater(green, 20, "the green car in the lower left")
        # After the resize the pictures take the window's new size.
        width, height, rows = read_png(self.path(pictures[-1]))
        self.assertEqual((width, height), (500, 300))
        self.assertSkyAtTheTop(rows)

        # The recorded keys replay headless into the same frames.
        replay = self.run_game(["--headless", "--frames", "1000000", "--keys", "played.keys",
                                "--trace", "replay.jsonl"])
        self.assertEqual(replay.returncode, 0, replay.stderr.decode())
        replay_trace = self.trace("replay.jsonl")
        self.assertEqual(len(replay_trace), len(window_trace))
        for frame, (a, b) in enumerate(zip(window_trace, replay_trace)):
            self.assertEqual(a, b, "line %d of the traces" % frame)
        # The same console, but for the camera, which the mouse moved only in the window.
        replayed = replay.stdout.decode().splitlines()
        self.assertEqual([l for l in replayed if not l.startswith("Viewpoint = ")],
                         [l for l in out.splitlines() if not l.startswith("Viewpoint = ")])

    def rate(self, name, seconds=3.0):
        before, start = self.frames_traced(name), time.monotonic()
        time.sleep(seconds)
        return (self.frames_traced(name) - before) / (time.monotonic() - start)

    def test_pagedown_twice_plays_a_quarter_of_the_frames_per_second(self):
        with Xvfb() as x:
            # Small and slow enough for a software rasterizer under a sanitizer to keep up.
            game = self.game(x, "--fps", "16", "--size", "320x240", "--trace", "speed.jsonl")
            time.sleep(1)
            full = self.rate("speed.jsonl")
            for _ in range(2):
                game.xdotool("key", "Next")
                time.sleep(0.3)
            time.sleep(0.5)
            quarter = self.rate("speed.jsonl", 4.0)
            status, out, err = game.quit()
        self.assertEqual(status, 0, err)
        keys = [k for frame in self.trace("speed.jsonl")[1:] for k in frame["keys"]]
        self.assertEqual(keys, ["pagedown", "pagedown"])
        if full < 16 * 0.8:
            # The ratio says nothing about the pacing when the frames themselves took longer.
            self.skipTest("the machine was too busy to keep 16 frames a second: %.1f" % full)
        self.assertAlmostEqual(quarter / full, 0.25, delta=0.06)

    def test_frames_written_show_the_hud_with_the_score_the_help_and_f2_hiding_it(self):
        # The MiGs land and score from frame 309 on; ctrl-w writes the frames around it.
        self.write("rec.keys", "300 ctrl-w\n360 ctrl-w\n")
        with Xvfb() as x:
            game = self.game(x, "--keys", "rec.keys", "--trace", "hud.jsonl")
            # Standard output comes line by line: the first score line is there as it is printed.
            lines = []
            while not any(l.startswith("현제 점수") for l in lines):
                line = game.proc.stdout.readline().decode()
                self.assertTrue(line, "the game printed no score")
                lines.append(line)
            # Each key in a frame of its own, however slowly the frames come.
            for key in ["F1", "F2"]:
                game.xdotool("key", key)
                self.wait_for_frames("hud.jsonl", 3)
            status, out, err = game.quit()
        self.assertEqual(status, 0, err)
        out = "".join(lines) + out
        self.assertIn("ctrl-w: writing frames to", out)

        frames = self.trace("hud.jsonl")[1:]
        printed, last = {}, ""
        for frame in frames:
            last = frame["prints"][-1].rstrip("\n") if frame["prints"] else last
            printed[frame["frame"]] = last
        keyed = {k: frame["frame"] for frame in frames for k in frame["keys"] if k in ("f1", "f2")}
        self.assertEqual(sorted(keyed), ["f1", "f2"])
        written = sorted(int(p[5:10]) for p in os.listdir(self.dir) if p.startswith("frame"))
        self.assertTrue(written)

        def white_text(rows, y0, y1, x0, x1):
            return frozenset((x, y) for y in range(y0, y1) for x in range(x0, x1)
                             if min(rows[y][x]) > 220)

        def hud_shade(rows):
            # Left of where the help panel may reach.
            return sum(sum(rows[y][x]) for y in range(14, 44) for x in range(14, 110)) / (30 * 96 * 3)

        scores, helped = {}, []
        for frame in written:
            _, _, rows = read_png(self.path("frame%05d.png" % frame))
            if frame < keyed["f2"]:
                # The game's line is white on the HUD's dark panel, the same pixels for the same text.
                self.assertLess(hud_shade(rows), 140, "the HUD's panel at frame %d" % frame)
                if printed[frame]:
                    scores.setdefault(printed[frame], set()).add(white_text(rows, 14, 34, 14, 400))
            else:
                # The HUD's white letters are gone. (Not judged by the corner's shade: a MiG passing
                # behind it makes it as dark as the panel, at frames 317 and 318.)
                self.assertLess(len(white_text(rows, 14, 34, 14, 400)), 40,
                                "F2 hid the HUD at frame %d" % frame)
            helped.append((frame >= keyed["f1"], len(white_text(rows, 60, 560, 150, 790))))
        self.assertGreater(len(scores), 1, "the score changed while frames were written")
        # The panel lets the scene through: a MiG passing behind it moves a few edge pixels of the
        # text across the threshold (frames 315 and 318 differ by 10), never the letters.
        shapes, noise = {}, 8
        for text, masks in scores.items():
            first = next(iter(masks))
            for mask in masks:
                self.assertLess(len(mask ^ first), len(first) * 0.05, text)
                noise = max(noise, len(mask ^ first))
            shapes[text] = first
        # Another text differs by more than the scene behind the panel ever moves one text: one
        # digit changed ("23" to "27") is some 20 pixels.
        for a, b in itertools.combinations(shapes, 2):
            self.assertGreater(len(shapes[a] ^ shapes[b]), noise, (a, b))
        # F1's help panel: rows of white text over the right of the picture.
        self.assertTrue(any(h for h, _ in helped) and any(not h for h, _ in helped))
        self.assertGreater(min(n for h, n in helped if h), 5 * max(n for h, n in helped if not h) + 500)

    def test_the_window_shows_the_picture_ctrl_w_writes(self):
        # Paused under a still camera with the HUD hidden, the window goes on showing the frame
        # ctrl-w wrote; what the X server shows is read from Xvfb's screen file.
        self.write("shown.keys", "0 f2\n1 ctrl-w\n2 ctrl-w\n")
        screen = self.path("screen")
        os.mkdir(screen)
        with Xvfb(screen) as x:
            game = self.game(
                x, "-pause", "--size", "320x240", "--keys", "shown.keys", "--trace", "shown.jsonl")
            # The pointer is drawn into Xvfb's screen: out of the window's way.
            game.xdotool("mousemove", "1020", "760")
            self.wait_for_frames("shown.jsonl", 10)
            place = game.geometry()
            shown = x.screen(place["X"], place["Y"], 320, 240)
            status, out, err = game.quit()
        self.assertEqual(status, 0, err)
        width, height, written = read_png(self.path("frame00001.png"))
        self.assertEqual((width, height), (320, 240))
        self.assertSkyAtTheTop(written)
        differing = sum(a != b for row, other in zip(shown, written) for a, b in zip(row, other))
        self.assertEqual(differing, 0, "pixels of the window unlike the frame written")

    def test_no_display_is_one_line_and_exit_code_2(self):
        cases = {"no DISPLAY": harness.game_env(),
                 "a display that is not there": harness.game_env(DISPLAY=":7193")}
        cases["no DISPLAY"].pop("DISPLAY", None)
        for what, env in cases.items():
            with self.subTest(what):
                r = subprocess.run([harness.BINARY], cwd=self.dir, env=env, capture_output=True,
                                   timeout=60)
                self.assertEqual(r.returncode, 2, r.stderr)
                lines = [l for l in r.stderr.decode().splitlines() if l.startswith("cannoncar:")]
                self.assertEqual(len(lines), 1, r.stderr)
                self.assertIn("no display found", lines[0])
                self.assertIn("--headless", lines[0])
                self.assertNotIn(TOTALS, r.stdout.decode())


if __name__ == "__main__":
    harness.main(textures=True, tools=("Xvfb", "xdotool"))
