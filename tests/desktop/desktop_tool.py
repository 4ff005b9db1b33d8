#!/usr/bin/env python3
"""Helpers for the desktop tests: compare a screenshot of the window with the
replay tool's picture, close a window the way a window manager does, and
measure a tone the program wrote to a raw audio file.

  desktop_tool.py compare WINDOW.ppm EXPECTED.ppm
  desktop_tool.py close WINDOW_ID
  desktop_tool.py tone AUDIO.raw RATE
"""

import ctypes
import ctypes.util
import struct
import sys

SCREEN_W, SCREEN_H = 320, 200


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1  # the one blank after the maximum value
    if fields[0] != b"P6" or fields[3] != b"255":
        raise SystemExit(f"{path}: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos:pos + width * height * 3]


def picture_area(width, height):
    """The largest centred 4:3 rectangle, as the host places the picture."""
    if width * 3 >= height * 4:
        w = (height * 4 + 1) // 3
        return (width - w) // 2, 0, w, height
    h = (width * 3 + 2) // 4
    return 0, (height - h) // 2, width, h


def compare(window_path, expected_path):
    """Samples the centre of every picture pixel in the window; prints the
    number of pixels that differ from the expected picture and a few of them."""
    ww, wh, window = read_ppm(window_path)
    ew, eh, expected = read_ppm(expected_path)
    if (ew, eh) != (SCREEN_W, SCREEN_H):
        raise SystemExit(f"{expected_path}: {ew}x{eh}, not {SCREEN_W}x{SCREEN_H}")
    ax, ay, aw, ah = picture_area(ww, wh)
    columns = [ax + (2 * x + 1) * aw // (2 * SCREEN_W) for x in range(SCREEN_W)]
    wrong = []
    for y in range(SCREEN_H):
        row = (ay + (2 * y + 1) * ah // (2 * SCREEN_H)) * ww
        for x in range(SCREEN_W):
            i = (row + columns[x]) * 3
            j = (y * SCREEN_W + x) * 3
            if window[i:i + 3] != expected[j:j + 3]:
                wrong.append((x, y, tuple(window[i:i + 3]), tuple(expected[j:j + 3])))
    # The black bars beside or above the picture.
    bars = 0
    for y in range(0, wh, 7):
        for x in range(0, ww, 7):
            inside = ax <= x < ax + aw and ay <= y < ay + ah
            if not inside and window[(y * ww + x) * 3:(y * ww + x) * 3 + 3] != b"\0\0\0":
                bars += 1
    print(f"{len(wrong)} pixels differ, {bars} bar samples not black "
          f"(window {ww}x{wh}, picture {aw}x{ah}+{ax}+{ay})")
    for x, y, got, want in wrong[:5]:
        print(f"  pixel {x},{y}: window {got}, replay {want}")
    return 0 if not wrong and not bars else 1


def close(window_id):
    """Asks the window to close, as a window manager's close button does."""
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class XEvent(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(XEvent)]
    display = x11.XOpenDisplay(None)
    if not display:
        raise SystemExit("cannot open the X display")
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window_id
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, window_id, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)
    return 0


def tone(path, rate):
    """Prints each stretch of sound in a raw 16-bit mono file: start, length,
    frequency from its sign changes, the first sample and the peak."""
    with open(path, "rb") as f:
        data = f.read()
    samples = struct.unpack(f"<{len(data) // 2}h", data[:len(data) // 2 * 2])
    quiet = int(rate * 0.01)  # silence this long ends a stretch
    i = 0
    while i < len(samples):
        if samples[i] == 0:
            i += 1
            continue
        start = i
        last = i
        while i < len(samples) and i - last < quiet:
            if samples[i] != 0:
                last = i
            i += 1
        stretch = samples[start:last + 1]
        changes = sum(1 for a, b in zip(stretch, stretch[1:]) if (a > 0) != (b > 0) and b != 0)
        seconds = len(stretch) / rate
        print(f"start {start / rate:.3f} seconds {seconds:.3f} hz {changes / 2 / seconds:.0f} "
              f"first {abs(stretch[0])} peak {max(abs(s) for s in stretch)}")
    return 0


def main(argv):
    if len(argv) == 3 and argv[0] == "compare":
        return compare(argv[1], argv[2])
    if len(argv) == 2 and argv[0] == "close":
        return close(int(argv[1], 0))
    if len(argv) == 3 and argv[0] == "tone":
        return tone(argv[1], int(argv[2]))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
