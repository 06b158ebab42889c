#!/usr/bin/env python3
"""CPU seconds per wall second of the game in a window under Xvfb at 60 frames per second.

    window_cpu.py CANNONCAR [SECONDS]        (CANNONCAR_FPS=N for another rate than 60,
                                              CANNONCAR_SIZE=WxH for another size than 800x600)

Runs the game for SECONDS (10) of wall time, running, paused, running while writing every frame as
a picture (ctrl-w from the first frame) and running while filming (ctrl-m from the first frame),
ends it with SIGTERM and prints the CPU time the process and all its threads used (user + system,
from wait4) over the wall time it ran, and the frames it ran (counted in its trace); for the runs
that write, the size of a picture written, or the film's size a frame. A
frame loop that waits on vsync or a sleeping clock stays far below 1 when it keeps up with 60
frames per second; a busy wait, or frames slower than the pace, shows near 1 or above (the GL
driver's threads count too). Every figure of a row comes from that row's one run. At 60 frames per
second each row is judged by its targets, and the script exits 1 when the program misses one. With
CANNONCAR_BEFORE naming other builds of the program (paths separated by ":"), each run is made with
those builds too, one after the other (not judged).
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

FPS = int(os.environ.get("CANNONCAR_FPS", "60"))
SIZE = os.environ.get("CANNONCAR_SIZE", "800x600")
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
from harness import Xvfb  # noqa: E402  the end-to-end tests' X server
# (run, options, key script, targets at 60 frames per second: least frames per second, most CPU
# seconds per wall second)
RUNS = [("running", [], "", (57, 0.5)), ("paused", ["-pause"], "", (None, 0.05)),
        ("writing", [], "0 ctrl-w\n", (57, None)), ("filming", [], "0 ctrl-m\n", (57, None))]


def measure(binary, display, seconds, extra, keys):
    env = dict(os.environ, DISPLAY=display)
    env.pop("WAYLAND_DISPLAY", None)
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "trace.jsonl")
        script = os.path.join(tmp, "keys.txt")
        with open(script, "w") as f:
            f.write(keys)
        # frames written go to the working directory: the temporary one
        args = [binary, "--fps", str(FPS), "--size", SIZE, "--trace", trace, "--keys", script,
                "--textures", os.path.join(SOURCE, "textures")] + extra
        begin = time.monotonic()
        proc = subprocess.Popen(args, cwd=tmp, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        time.sleep(seconds)
        proc.send_signal(signal.SIGTERM)
        _, _, usage = os.wait4(proc.pid, 0)
        wall = time.monotonic() - begin
        with open(trace, "rb") as f:
            frames = max(0, sum(1 for line in f if not line.startswith(b'{"end":')) - 1)
        pictures = [os.path.getsize(os.path.join(tmp, name)) for name in os.listdir(tmp)
                    if name.startswith("frame") and name.endswith(".png")]
        films = [os.path.getsize(os.path.join(tmp, name)) for name in os.listdir(tmp)
                 if name.startswith("film") and name.endswith(".mp4")]
    picture = sum(pictures) / len(pictures) if pictures else None
    if films and frames:
        picture = sum(films) / frames
    return wall, usage.ru_utime + usage.ru_stime, frames, picture


def judged(fps, cpu, targets):
    """The targets as text, and whether they are met."""
    least_fps, most_cpu = targets
    said, met = [], True
    if least_fps is not None:
        said.append(f">= {least_fps} fps")
        met = met and fps >= least_fps
    if most_cpu is not None:
        said.append(f"<= {most_cpu} CPU s/s")
        met = met and cpu <= most_cpu
    return ", ".join(said) + (" met" if met else " MISSED"), met


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    binary = os.path.abspath(sys.argv[1])
    seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    # A screen with room for a 1920 x 1080 window and its frame.
    with Xvfb(size="2560x1440") as xvfb:
        display = xvfb.display
        print(f"window run under Xvfb, {SIZE}, {seconds} s at {FPS} frames per second")
        before = [path for path in os.environ.get("CANNONCAR_BEFORE", "").split(":") if path]
        builds = [("", binary)] + [(f" (before {i + 1})" if len(before) > 1 else " (before)",
                                    os.path.abspath(path)) for i, path in enumerate(before)]
        for label, path in builds[1:]:
            print(f"{label.strip()}: {path}")
        print(f"\n{'run':18} {'wall s':>8} {'CPU s':>8} {'CPU s per wall s':>18} {'frames/s':>9} "
              f"{'KiB/picture':>11}  target")
        missed = False
        for name, extra, keys, targets in RUNS:
            for label, program in builds:
                wall, cpu, frames, picture = measure(program, display, seconds, extra, keys)
                size = f"{picture / 1024:11.0f}" if picture else f"{'':11}"
                target = ""
                if FPS == 60 and not label:
                    # larger windows are judged by their rate alone
                    if SIZE != "800x600":
                        targets = (targets[0], None)
                    target, met = judged(frames / wall, cpu / wall, targets)
                    missed = missed or not met
                print(f"{name + label:18} {wall:8.2f} {cpu:8.2f} {cpu / wall:18.3f} "
                      f"{frames / wall:9.1f} {size}  {target}", flush=True)
    if missed:
        sys.exit(1)


if __name__ == "__main__":
    main()
