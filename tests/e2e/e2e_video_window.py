#!/usr/bin/env python3
"""End-to-end films in a window: --video from the first frame, ctrl-m typed to stop it and to start
a new one, which the console names; every film read back whole with ffprobe.

Usage: e2e_video_window.py CANNONCAR TEXTURE_DIR
Exits 77 (skipped) when Xvfb, xdotool, ffprobe or ffmpeg is not installed.
"""

import harness
from e2e_video import probe
from harness import WindowTest, Xvfb


class FilmsInAWindow(WindowTest):
    def test_ctrl_m_ends_the_film_and_starts_a_new_one_which_the_console_names(self):
        with Xvfb() as x:
            game = self.game(x, "--video", "start.webm", "--trace", "film.jsonl")
            self.wait_for("film.jsonl", lambda frames: len(frames) >= 20, "20 frames")
            # Each press in a frame of its own: the first ends --video's film, the second starts
            # one of ctrl-m's own.
            for count in (1, 2):
                game.xdotool("key", "--clearmodifiers", "ctrl+m")
                self.wait_for_keys("film.jsonl", count)
            self.wait_for("film.jsonl", lambda frames: len(frames) >= 60, "60 frames")
            game.xdotool("key", "--clearmodifiers", "ctrl+x")
            code, out, err = game.finish()
        self.assertEqual(code, 0, err)
        frames = self.trace("film.jsonl")[1:]
        pressed = [f["frame"] for f in frames for k in f["keys"] if k == "ctrl-m"]
        self.assertEqual(len(pressed), 2, pressed)
        # ctrl-x ended the run before its frame: the last frame traced is the last one filmed
        end = frames[-1]["frame"] + 1
        name = "film%05d.mp4" % pressed[1]
        lines = [l for l in out.splitlines() if l.startswith("ctrl-m: ")]
        self.assertEqual(lines, ["ctrl-m: filming to %s from frame %d" % (name, pressed[1]),
                                 "ctrl-m: %s, %d frames" % (name, end - pressed[1])])
        for film, count in (("start.webm", pressed[0]), (name, end - pressed[1])):
            stream = probe(self.path(film))
            self.assertEqual(int(stream["nb_read_frames"]), count, film)
            self.assertEqual((stream["width"], stream["height"]), (800, 600), film)
            self.assertEqual(stream["r_frame_rate"], "60/1", film)


if __name__ == "__main__":
    harness.main(textures=True, tools=("Xvfb", "xdotool", "ffprobe", "ffmpeg"))
