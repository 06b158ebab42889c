"""Reading a trace: a header line, one line per frame, and the closing line that only a whole run
writes ({"end":"whole","frames":N}); a trace without it was cut."""
import json

END_PREFIX = b'{"end":'


def closing_fault(line, frames):
    """None when `line` closes a whole trace of `frames` frames, else what is wrong with it."""
    if line is None or not line.startswith(END_PREFIX):
        return "the trace has no closing line: it was cut (last line %r)" % (line or b"")[:120]
    if not line.endswith(b"\n"):
        return "the closing line is cut: %r" % line[:120]
    end = json.loads(line)
    if end != {"end": "whole", "frames": frames}:
        return "the closing line %r does not close %d frames" % (line[:120], frames)
    return None


def read_trace(path):
    """The header and the frames of a whole trace, each parsed; ValueError when it was cut."""
    with open(path, "rb") as f:
        lines = f.read().splitlines(keepends=True)
    if not lines:
        raise ValueError("%s is empty" % path)
    header, frames, last = lines[0], lines[1:-1], lines[-1] if len(lines) > 1 else None
    fault = closing_fault(last, len(frames))
    if fault:
        raise ValueError("%s: %s" % (path, fault))
    return json.loads(header), [json.loads(line) for line in frames]


def trace_lines(path):
    """Every line of a whole trace parsed, the header first, without the closing line."""
    header, frames = read_trace(path)
    return [header] + frames
