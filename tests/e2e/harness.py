"""What the end-to-end tests share: the program under test, a folder of each test's own, runs of the
program, an X server (Xvfb) with the game in a window and keys typed with xdotool, and the pictures
the program writes or the X server shows.

A script that uses it ends with harness.main(), and runs as
    script.py CANNONCAR [TEXTURE_DIR] [unittest's arguments: a case to run, -v, ...]
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

from png_read import read_png
from trace_file import END_PREFIX, trace_lines

# The exit code CTest counts as a skipped test.
SKIP = 77
TOTALS = "총점수 : "
# The camera the game starts with, as ctrl-v prints it.
START_VIEWPOINT = "Viewpoint = (3.8548,9.0843,7.5900,-145.5000,-22.5000,0.2500)"
START_VIEW = [3.8548, 9.0843, 7.59, -145.5, -22.5, 0.25]

# Set by main() from the command line; CANNONCAR and CANNONCAR_TEXTURES otherwise.
BINARY = os.environ.get("CANNONCAR", "build/debug/cannoncar")
TEXTURES = os.environ.get("CANNONCAR_TEXTURES", "textures")


def game_env(**extra):
    """The environment the program runs in: UTF-8 texts, X11 rather than Wayland, and extra."""
    env = dict(os.environ, LC_ALL="C.UTF-8")
    env.pop("WAYLAND_DISPLAY", None)
    env.update(extra)
    return env


def main(textures=False, tools=()):
    """Runs the script's tests. The first argument is the program, then the texture directory when
    the script takes one; the rest goes to unittest. Exits 77 (skipped) when one of the tools the
    script needs is not installed."""
    global BINARY, TEXTURES
    args = sys.argv[1:]
    if args:
        BINARY = os.path.abspath(args.pop(0))
    if textures and args:
        TEXTURES = args.pop(0)
    missing = [tool for tool in tools if not shutil.which(tool)]
    if missing:
        print("skipped: %s not installed" % ", ".join(missing))
        sys.exit(SKIP)
    unittest.main(module="__main__", argv=[sys.argv[0], *args])


class GameTest(unittest.TestCase):
    """A test with a folder of its own, where the program runs and writes."""

    # Whether the folder has the source's textures, as the working directory of a played game does.
    with_textures = False

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        if self.with_textures:
            os.symlink(os.path.abspath(TEXTURES), os.path.join(self.dir, "textures"))

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, text):
        """Writes text (str or bytes) into the folder; returns the path."""
        path = self.path(name)
        with open(path, "w" if isinstance(text, str) else "wb") as f:
            f.write(text)
        return path

    def run_game(self, args, env=None, cwd=None, timeout=300, **kwargs):
        """The program run to its end in the folder (or cwd) with game_env(**env): its
        CompletedProcess, output as bytes."""
        kwargs.setdefault("capture_output", True)
        return subprocess.run([BINARY, *args], cwd=cwd or self.dir, env=game_env(**(env or {})),
                              timeout=timeout, **kwargs)

    def trace(self, name):
        """Every line of a whole trace parsed, the header first, without the closing line; fails
        on a trace that was cut."""
        return trace_lines(self.path(name))

    def frames_so_far(self, name):
        """The frames of a trace still being written; its last line may be half written. None yet
        while the game has not opened it (a window shows before its outputs are made)."""
        try:
            with open(self.path(name), "rb") as f:
                return [json.loads(line) for line in f.read().split(b"\n")[1:-1]
                        if not line.startswith(END_PREFIX)]
        except FileNotFoundError:
            return []

    def wait_for(self, name, done, what, timeout=120):
        """Waits until the frames traced so far satisfy done(frames); returns them."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            frames = self.frames_so_far(name)
            if done(frames):
                return frames
            time.sleep(0.1)
        self.fail("waited in vain for " + what)

    def wait_for_frames(self, name, count, timeout=60):
        """Waits until count more frames are traced than now (or the timeout passes)."""
        target, end = self.frames_traced(name) + count, time.monotonic() + timeout
        while self.frames_traced(name) < target and time.monotonic() < end:
            time.sleep(0.05)

    def wait_for_keys(self, name, count):
        self.wait_for(name, lambda frames: sum(len(f["keys"]) for f in frames) >= count,
                      "%d keys" % count)

    def frames_traced(self, name):
        """How many frames the trace holds so far (0 before the game has opened it), counted
        without parsing them."""
        try:
            with open(self.path(name), "rb") as f:
                data = f.read()
        except FileNotFoundError:
            return 0
        closed = b"\n" + END_PREFIX in data[-100:]
        return max(0, data.count(b"\n") - 1 - closed)

    def pictures(self, prefix="frame"):
        """The frame pictures written into the folder, by name."""
        return sorted(p for p in os.listdir(self.dir) if p.startswith(prefix) and p.endswith(".png"))


class Xvfb:
    """An X server of its own on a free display, for a with block, its screen size pixels large.
    With screen_dir it keeps its screen in that folder as an XWD file, Xvfb_screen0, as it is
    drawn."""

    def __init__(self, screen_dir=None, size="1024x768"):
        self.screen_dir, self.size = screen_dir, size

    def __enter__(self):
        read, write = os.pipe()
        screen_file = ["-fbdir", self.screen_dir] if self.screen_dir else []
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", self.size + "x24", "-nolisten", "tcp",
             *screen_file],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            while not number.endswith(b"\n"):
                byte = pipe.read(1)
                if not byte:
                    raise RuntimeError("Xvfb did not start")
                number += byte
        self.display = ":" + number.decode().strip()
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(timeout=30)

    def screen(self, left, top, width, height):
        """rows[y][x] = (r, g, b) of a rectangle of what the server shows now (needs screen_dir)."""
        return read_xwd(os.path.join(self.screen_dir, "Xvfb_screen0"), left, top, width, height)


class GameWindow:
    """The program running in a folder on an X server, its window found and given the pointer and
    the focus."""

    def __init__(self, folder, display, *options):
        self.display = display
        # The GL driver that GLFW unloads at exit keeps blocks LeakSanitizer cannot name; leaks of
        # our own show in the other tests.
        asan = os.environ.get("ASAN_OPTIONS", "")
        self.proc = subprocess.Popen(
            [BINARY, *options], cwd=folder,
            env=game_env(DISPLAY=display, ASAN_OPTIONS=asan + ":detect_leaks=0"),
            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        found = self.xdotool("search", "--sync", "--onlyvisible", "--name", "^cannoncar$")
        self.window = found.stdout.split()[0] if found.stdout.split() else ""
        if not self.window:
            self.proc.kill()
            raise RuntimeError("no window: " + found.stderr)
        self.xdotool("mousemove", "--window", self.window, "400", "300")
        self.xdotool("windowfocus", "--sync", self.window)

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=game_env(DISPLAY=self.display),
                              capture_output=True, timeout=60, text=True)

    def key(self, *keys):
        """Types the keys, each as xdotool names it ("w", "ctrl+x", "Next")."""
        self.xdotool("key", "--clearmodifiers", *keys)

    def double_click(self, x, y):
        self.xdotool("mousemove", "--window", self.window, str(round(x)), str(round(y)))
        self.xdotool("click", "--repeat", "2", "--delay", "100", "1")

    def geometry(self):
        """The window's place and size on the screen: a dict with X, Y, WIDTH and HEIGHT."""
        shell = self.xdotool("getwindowgeometry", "--shell", self.window).stdout
        return {name: int(value) for name, value in (l.split("=") for l in shell.split())
                if name in ("X", "Y", "WIDTH", "HEIGHT")}

    def finish(self, timeout=120):
        """Waits for the end of the run: (exit code, stdout, stderr). Fails when it does not end."""
        try:
            out, err = self.proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            out, err = self.proc.communicate()
            raise AssertionError("the game did not end: " + err.decode())
        return self.proc.returncode, out.decode(), err.decode()

    def quit(self, timeout=120):
        """ctrl-x, then finish()."""
        self.xdotool("key", "ctrl+x")
        return self.finish(timeout)


class WindowTest(GameTest):
    """A game played in a window under Xvfb, in a folder with the textures."""

    with_textures = True

    def game(self, x, *options):
        return GameWindow(self.dir, x.display, *options)


def read_xwd(path, left, top, width, height):
    """rows[y][x] = (r, g, b) of a rectangle of an XWD file of a TrueColor screen."""
    with open(path, "rb") as f:
        data = f.read()
    header = struct.unpack(">25I", data[:100])
    header_size, byte_order, bits_per_pixel, bytes_per_line = (
        header[0], header[7], header[11], header[12])
    masks, colours = header[14:17], header[19]
    assert bits_per_pixel == 32, bits_per_pixel
    start = header_size + colours * 12
    order = "<" if byte_order == 0 else ">"

    def channel(pixel, mask):
        return (pixel & mask) // (mask & -mask)

    rows = []
    for y in range(top, top + height):
        line = struct.unpack_from(order + "%dI" % width, data, start + y * bytes_per_line + left * 4)
        rows.append([tuple(channel(p, m) for m in masks) for p in line])
    return rows


__all__ = ["SKIP", "TOTALS", "START_VIEW", "START_VIEWPOINT", "game_env", "main", "GameTest",
           "Xvfb", "GameWindow", "WindowTest", "read_png", "read_xwd"]
