#!/usr/bin/env python3
"""End-to-end: the camera in a window follows the car the player double-clicks from behind and
above, turning with it, and Home brings the start-up view back.

Usage: e2e_window_camera.py CANNONCAR TEXTURE_DIR
Exits 77 (skipped) when Xvfb or xdotool is not installed.
"""
import math
import re

import harness
from harness import START_VIEW, START_VIEWPOINT, WindowTest, Xvfb, read_png

CHASSIS_SIDES = [3.5, 2.5, 1]


def project(view, point, width=800, height=600):
    """The pixel on which a world point is drawn in a 4:3 picture, as the host's camera sees it."""
    (ex, ey, ez), (h, p, r) = view[:3], [math.radians(a) for a in view[3:]]
    forward = (math.cos(p) * math.cos(h), math.cos(p) * math.sin(h), math.sin(p))
    right0 = (math.sin(h), -math.cos(h), 0)
    up0 = (-math.sin(p) * math.cos(h), -math.sin(p) * math.sin(h), math.cos(p))
    right = [a * math.cos(r) - b * math.sin(r) for a, b in zip(right0, up0)]
    up = [b * math.cos(r) + a * math.sin(r) for a, b in zip(right0, up0)]
    d = (point[0] - ex, point[1] - ey, point[2] - ez)
    dot = lambda u, v: sum(a * b for a, b in zip(u, v))
    depth = dot(d, forward)
    x, y = dot(d, right) / depth, dot(d, up) / depth * width / height
    return (x + 1) * width / 2, (1 - y) * height / 2


def heading(draw):
    """The heading of a box's own x axis, in degrees (the trace's R is by rows)."""
    return math.degrees(math.atan2(draw["R"][3], draw["R"][0]))


def turned(a, b):
    return (b - a + 180) % 360 - 180


def viewpoints(out):
    return [[float(v) for v in m.group(1).split(",")]
            for m in re.finditer(r"^Viewpoint = \((.*)\)$", out, re.M)]


def green_centre(rows):
    found = [(x, y) for y in range(0, len(rows), 3) for x in range(0, len(rows[0]), 3)
             if rows[y][x][1] > rows[y][x][0] + 60 and rows[y][x][1] > rows[y][x][2] + 60]
    if not found:
        return None, 0
    return (sum(x for x, _ in found) / len(found), sum(y for _, y in found) / len(found)), len(found)


class FollowTheCar(WindowTest):
    # Small, for a software rasterizer under a sanitizer.
    WIDTH, HEIGHT = 400, 300

    def frames(self):
        return self.frames_so_far("follow.jsonl")

    def wait_until(self, done, what):
        return self.wait_for("follow.jsonl", done, what)

    def wait_frames(self, count):
        start = len(self.frames())
        self.wait_until(lambda frames: len(frames) >= start + count, "%d frames" % count)

    def press(self, game, key, name):
        """Presses a key and waits for the frame that gets it."""
        start = len(self.frames())
        game.xdotool("key", "--clearmodifiers", key)
        self.wait_until(lambda frames: any(name in f["keys"] for f in frames[start:]), key)

    def test_double_click_follows_the_car_away_and_home_brings_the_start_view_back(self):
        start = START_VIEW
        with Xvfb() as x:
            game = self.game(x, "--trace", "follow.jsonl", "--size", "%dx%d" % (self.WIDTH, self.HEIGHT))
            first = self.wait_until(lambda frames: frames, "the first frame")[0]
            # The chassis by its place in the drawing order, where the start-up camera shows it.
            chassis = next(i for i, d in enumerate(first["draws"])
                           if d["op"] == "box" and d["sides"] == CHASSIS_SIDES)
            clicked_at = first["draws"][chassis]["pos"]
            game.double_click(*project(start, clicked_at, self.WIDTH, self.HEIGHT))
            self.wait_frames(3)
            game.xdotool("key", "--delay", "20", "--repeat", "40", "w")
            self.wait_until(lambda frames: sum(f["keys"].count(119) for f in frames) == 40, "40 w")
            # Steering as far as it goes, until the car has turned 40 degrees.
            game.xdotool("key", "--delay", "20", "--repeat", "3", "a")
            self.wait_until(lambda frames: abs(turned(heading(first["draws"][chassis]),
                                                      heading(frames[-1]["draws"][chassis]))) > 40,
                            "the car turned")
            for _ in range(2):
                self.press(game, "ctrl+w", "ctrl-w")
                self.wait_frames(2)
            self.press(game, "ctrl+v", "ctrl-v")
            # The bottom of the picture: the ground in front of the followed car.
            game.double_click(self.WIDTH / 2, self.HEIGHT - 5)
            self.wait_frames(3)
            self.press(game, "ctrl+v", "ctrl-v")
            self.wait_frames(10)
            self.press(game, "ctrl+v", "ctrl-v")
            game.xdotool("key", "Home")
            self.wait_frames(3)
            self.press(game, "ctrl+v", "ctrl-v")
            self.wait_frames(10)
            self.press(game, "ctrl+v", "ctrl-v")
            game.xdotool("key", "ctrl+x")
            status, out, err = game.finish()

        self.assertEqual(status, 0, err)
        frames = self.trace("follow.jsonl")[1:]
        where = [f["draws"][chassis]["pos"] for f in frames]
        ctrl_v = [i for i, f in enumerate(frames) if "ctrl-v" in f["keys"]]
        followed, left, later, home, home_later = viewpoints(out)

        # The car drove away and turned, and the camera went with it: behind it, level, looking the
        # way it drives (along the chassis' -x) 20 degrees down at it, in the middle of the picture.
        # The camera moves after each frame, so ctrl-v shows it as the frame before left it.
        car = frames[ctrl_v[0] - 1]["draws"][chassis]
        moved = [b - a for a, b in zip(clicked_at, car["pos"])]
        self.assertGreater(math.hypot(moved[0], moved[1]), 10, "the car drove away")
        car_turn = turned(heading(first["draws"][chassis]), heading(car))
        self.assertGreater(abs(car_turn), 30, "the car turned")
        self.assertAlmostEqual(turned(heading(car) + 180, followed[3]), 0, delta=1)
        self.assertAlmostEqual(followed[4], -20, delta=0.2)
        self.assertEqual(followed[5], 0)
        self.assertLess(followed[0] * math.cos(math.radians(followed[3])) +
                        followed[1] * math.sin(math.radians(followed[3])),
                        car["pos"][0] * math.cos(math.radians(followed[3])) +
                        car["pos"][1] * math.sin(math.radians(followed[3])), "behind the car")
        x, y = project(followed, car["pos"], self.WIDTH, self.HEIGHT)
        self.assertLess(math.hypot(x - self.WIDTH / 2, y - self.HEIGHT / 2), 1.5)

        # The frames written while following show the car large, near the middle.
        pictures = self.pictures()
        self.assertGreater(len(pictures), 0)
        for picture in pictures:
            width, height, rows = read_png(self.path(picture))
            self.assertEqual((width, height), (self.WIDTH, self.HEIGHT))
            centre, count = green_centre(rows)
            self.assertGreater(count, 100, picture)
            self.assertLess(math.hypot(centre[0] - width / 2, centre[1] - height / 2), 30,
                            "%s: the car at %s" % (picture, centre))

        # A double-click on the ground let the car go on without the camera.
        self.assertEqual(left, later)
        went_on = [b - a for a, b in zip(where[ctrl_v[1] - 1], where[ctrl_v[2] - 1])]
        self.assertGreater(math.hypot(*went_on[:2]), 0.3, "the car still moving")
        # Home: the start-up view, and no more following.
        lines = [l for l in out.splitlines() if l.startswith("Viewpoint = ")]
        self.assertEqual(lines[3:], [START_VIEWPOINT, START_VIEWPOINT])
        self.assertGreater(math.dist(where[ctrl_v[3] - 1], where[ctrl_v[4] - 1]), 0.3)


if __name__ == "__main__":
    harness.main(textures=True, tools=("Xvfb", "xdotool"))
