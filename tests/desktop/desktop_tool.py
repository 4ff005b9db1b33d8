#!/usr/bin/env python3
"""Helpers for the desktop tests: compare a screenshot of the window with the
replay tool's picture, close a window the way a window manager does, and
measure a tone the program wrote to a raw audio file.

  desktop_tool.py compare WINDOW.ppm EXPECTED.ppm
  desktop_tool.py match [--area X Y W H] WINDOW.ppm EXPECTED.ppm...
  desktop_tool.py index FRAMES.rgb|-
  desktop_tool.py lookup INDEX WINDOW.ppm...
  desktop_tool.py colours WINDOW.ppm
  desktop_tool.py watch [--area X Y W H] WINDOW_ID SECONDS SHOT.ppm NAME=EXPECTED.ppm[,...]...
  desktop_tool.py seconds STARTED SEEN
  desktop_tool.py route STATE.json
  desktop_tool.py pen STATE.json
  desktop_tool.py close WINDOW_ID
  desktop_tool.py tone AUDIO.raw RATE
  desktop_tool.py presents WINDOW_ID SECONDS
  desktop_tool.py recolour MONITOR PALETTE IN.ppm OUT.ppm
  desktop_tool.py blocks WINDOW.ppm EXPECTED.ppm X Y SX SY
  desktop_tool.py window WIDTH HEIGHT
  desktop_tool.py letterbox WINDOW.ppm
  desktop_tool.py grab NAME|WINDOW_ID SECONDS PREFIX
  desktop_tool.py slowness COMMAND...
"""

import ctypes
import ctypes.util
import hashlib
import json
import signal
import operator
import resource
import struct
import subprocess
import sys
import time
from collections import deque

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


def sample(window_path):
    """The 320x200 picture as the window shows it, one RGB triple per pixel
    taken at the centre of where the host put it, the number of samples of
    the bars beside or above the picture that are not black, and where the
    picture lies in the window."""
    ww, wh, window = read_ppm(window_path)
    ax, ay, aw, ah = picture_area(ww, wh)
    columns = [(ax + (2 * x + 1) * aw // (2 * SCREEN_W)) * 3 for x in range(SCREEN_W)]
    pick = operator.itemgetter(*(c + k for c in columns for k in range(3)))
    rows = []
    for y in range(SCREEN_H):
        row = (ay + (2 * y + 1) * ah // (2 * SCREEN_H)) * ww * 3
        rows.append(bytes(pick(window[row:row + ww * 3])))
    bars = 0
    for y in range(0, wh, 7):
        for x in range(0, ww, 7):
            inside = ax <= x < ax + aw and ay <= y < ay + ah
            if not inside and window[(y * ww + x) * 3:(y * ww + x) * 3 + 3] != b"\0\0\0":
                bars += 1
    return b"".join(rows), bars, (ww, wh, ax, ay, aw, ah)


def read_expected(path):
    ew, eh, expected = read_ppm(path)
    if (ew, eh) != (SCREEN_W, SCREEN_H):
        raise SystemExit(f"{path}: {ew}x{eh}, not {SCREEN_W}x{SCREEN_H}")
    return expected


def compare(window_path, expected_path):
    """Samples the centre of every picture pixel in the window; prints the
    number of pixels that differ from the expected picture and a few of them."""
    picture, bars, (ww, wh, ax, ay, aw, ah) = sample(window_path)
    expected = read_expected(expected_path)
    wrong = []
    if picture != expected:
        for i in range(0, len(picture), 3):
            if picture[i:i + 3] != expected[i:i + 3]:
                y, x = divmod(i // 3, SCREEN_W)
                wrong.append((x, y, tuple(picture[i:i + 3]), tuple(expected[i:i + 3])))
    print(f"{len(wrong)} pixels differ, {bars} bar samples not black "
          f"(window {ww}x{wh}, picture {aw}x{ah}+{ax}+{ay})")
    for x, y, got, want in wrong[:5]:
        print(f"  pixel {x},{y}: window {got}, replay {want}")
    return 0 if not wrong and not bars else 1


def area_of(picture, area):
    """The pixels of a rectangle of a 320x200 picture, row by row."""
    if area is None:
        return picture
    x, y, w, h = area
    return b"".join(picture[((y + r) * SCREEN_W + x) * 3:((y + r) * SCREEN_W + x + w) * 3]
                    for r in range(h))


def match(window_path, expected_paths, area=None):
    """Prints each expected picture that the window shows exactly (within the
    area if one is given); succeeds when at least one matches.  Otherwise
    prints how near the nearest came."""
    picture, bars, _ = sample(window_path)
    shown = area_of(picture, area)
    matched = []
    nearest = None
    for path in expected_paths:
        expected = area_of(read_expected(path), area)
        if shown == expected:
            matched.append(path)
        elif not matched:
            wrong = sum(1 for i in range(0, len(shown), 3) if shown[i:i + 3] != expected[i:i + 3])
            if nearest is None or wrong < nearest[0]:
                nearest = (wrong, path)
    if bars:
        print(f"{bars} bar samples not black")
        return 1
    for path in matched:
        print(path)
    if not matched and nearest:
        print(f"no match; nearest {nearest[1]} with {nearest[0]} pixels differing")
    return 0 if matched else 1


def index(frames_path):
    """Prints the number (counted from 1) and a hash of each frame of a raw
    RGB stream of 320x200 frames ("-": standard input)."""
    size = SCREEN_W * SCREEN_H * 3
    with open(frames_path, "rb") if frames_path != "-" else sys.stdin.buffer as f:
        number = 0
        while True:
            frame = f.read(size)
            if len(frame) < size:
                break
            number += 1
            print(number, hashlib.sha1(frame).hexdigest())
    return 0


def lookup(index_path, window_paths):
    """For each window picture, the first and last number of the frames in an
    index (from `index`) that it equals, or "none"."""
    numbers = {}
    with open(index_path) as f:
        for line in f:
            number, digest = line.split()
            numbers.setdefault(digest, []).append(int(number))
    for path in window_paths:
        picture, bars, _ = sample(path)
        found = numbers.get(hashlib.sha1(picture).hexdigest())
        if bars or not found:
            print(f"{path} none")
        else:
            print(f"{path} {found[0]} {found[-1]}")
    return 0


def colours(window_path):
    """Prints each colour the window's picture holds, as RRGGBB."""
    picture, _, _ = sample(window_path)
    found = {picture[i:i + 3] for i in range(0, len(picture), 3)}
    for colour in sorted(found):
        print(colour.hex())
    return 0


def watch(window_id, duration, shot_path, groups, area=None):
    """Takes screenshots of the window for `duration` seconds, one after
    another, and prints for each the wall time it was taken and the name of
    the first group of pictures it equals (within the area if one is given),
    or "none"."""
    pictures = []
    for group in groups:
        name, paths = group.split("=", 1)
        pictures.append((name, {area_of(read_expected(p), area) for p in paths.split(",")}))
    end = time.time() + duration
    while time.time() < end:
        taken = time.time()
        subprocess.run(["import", "-window", window_id, "-depth", "8", shot_path], check=True,
                       timeout=10)
        picture, bars, _ = sample(shot_path)
        shown = area_of(picture, area)
        found = next((name for name, group in pictures if not bars and shown in group), "none")
        print(f"{taken:.3f} {found}", flush=True)
    return 0


def seconds(started, seen):
    """The clock seconds a program may have read at start: from just before it
    was started to when its window was seen, rounded to the nearest second
    as the program rounds them, with a second of slack either side."""
    first = round(float(started)) - 1
    last = round(float(seen)) + 1
    found = []
    for t in range(first, last + 1):
        s = min(time.localtime(t).tm_sec, 59)
        if s not in found:
            found.append(s)
    print(" ".join(map(str, found)))
    return 0


# Outward, clockwise, inward, counterclockwise: the key, the passage bit and
# the step in level and vertex.
DIRECTIONS = [("Up", 1, -1, 0), ("Right", 2, 0, 1), ("Down", 4, 1, 0), ("Left", 8, 0, -1)]


def walks(state):
    """Every cell play can reach from the start cell, with the arrow keys
    that lead there; the shape and the passage grid."""
    shape, grid = state["shape"], state["grid"]
    vertices, last_level = shape["maxVertex"] + 1, shape["maxLevel"]
    came = {(0, 0): None}
    queue = deque([(0, 0)])
    while queue:
        cell = queue.popleft()
        for key, bit, dl, dv in DIRECTIONS:
            level, vertex = cell[0] + dl, (cell[1] + dv) % vertices
            if grid[cell[0]][cell[1]] & bit and 0 <= level <= last_level \
                    and (level, vertex) not in came:
                came[(level, vertex)] = (cell, key)
                queue.append((level, vertex))

    def keys_to(cell):
        keys = []
        while came[cell]:
            cell, key = came[cell]
            keys.append(key)
        return list(reversed(keys))

    return [(cell, keys_to(cell)) for cell in came], shape, grid


def route(state_path):
    """The arrow keys that walk a drawn maze from the start cell to the goal
    and into the centre, from a replay's state dump."""
    cells, shape, grid = walks(json.load(open(state_path)))
    goal = (shape["maxLevel"], shape["goalVertex"])
    for cell, keys in cells:
        if cell == goal and grid[goal[0]][goal[1]] & 4:
            print(" ".join(keys + ["Down"]))
            return 0
    raise SystemExit(f"{state_path}: no way from the start into the centre")


def pen(state_path):
    """Two neighbouring cells that an arrow key and its opposite can only
    move the cursor between, whatever keys of the two are dropped: the
    first cell is closed on the far side, the second on its own far side.
    Prints the keys that walk from the start cell to the first cell, then on
    a line of their own the key into the second cell and the key back."""
    cells, shape, grid = walks(json.load(open(state_path)))
    vertices = shape["maxVertex"] + 1
    for (level, vertex), keys in cells:
        for d, (key, bit, dl, dv) in enumerate(DIRECTIONS):
            back, back_bit = DIRECTIONS[(d + 2) % 4][:2]
            other = (level + dl, (vertex + dv) % vertices)
            if not grid[level][vertex] & bit or not 0 <= other[0] <= shape["maxLevel"]:
                continue
            if not grid[level][vertex] & back_bit and not grid[other[0]][other[1]] & bit:
                print(" ".join(keys))
                print(key, back)
                return 0
    raise SystemExit(f"{state_path}: no two cells closed off from the rest along a line")


def close(window_id):
    """Asks the window to close, as a window manager's close button does."""
    x11, display = open_x11()
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class XEvent(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(XEvent)]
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
        changes = [n for n in range(1, len(stretch))
                   if (stretch[n - 1] > 0) != (stretch[n] > 0) and stretch[n] != 0]
        seconds = len(stretch) / rate
        # The pitch from the usual time between sign changes: a moment the
        # sound server dropped on a busy machine lengthens the stretch, not
        # the tone's period.
        gaps = sorted(b - a for a, b in zip(changes, changes[1:]))
        hz = rate / (2 * gaps[len(gaps) // 2]) if gaps else 0
        print(f"start {start / rate:.3f} seconds {seconds:.3f} hz {hz:.0f} "
              f"first {abs(stretch[0])} peak {max(abs(s) for s in stretch)}")
    return 0


def open_x11():
    """libX11, with the calls the commands here share declared, and the
    display of $DISPLAY opened."""
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise SystemExit("cannot open the X display")
    return x11, display


def presents(window_id, duration):
    """Prints how many times a second the window's contents were replaced,
    counted by the X server's damage reports: one rectangle for each picture
    the program sends (it sends one a present)."""
    x11, display = open_x11()
    damage = ctypes.cdll.LoadLibrary("libXdamage.so.1")
    damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                             ctypes.POINTER(ctypes.c_int)]
    damage.XDamageCreate.restype = ctypes.c_ulong
    damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
    event_base, error_base = ctypes.c_int(), ctypes.c_int()
    if not damage.XDamageQueryExtension(display, ctypes.byref(event_base),
                                        ctypes.byref(error_base)):
        raise SystemExit("the X server has no DAMAGE extension")
    raw_rectangles = 0
    damage.XDamageCreate(display, window_id, raw_rectangles)
    x11.XFlush(display)
    event = (ctypes.c_long * 24)()
    count = 0
    end = time.time() + duration
    while time.time() < end:
        while x11.XPending(display):
            x11.XNextEvent(display, event)
            if ctypes.cast(event, ctypes.POINTER(ctypes.c_int))[0] == event_base.value:
                count += 1
        time.sleep(0.002)
    x11.XCloseDisplay(display)
    print(f"{count / duration:.1f}")
    return 0


PHOSPHORS = {"green": (0x33, 0xff, 0x33), "amber": (0xff, 0xb0, 0x00), "grey": (0xff, 0xff, 0xff)}
# The colour adapter's two palettes on a black background.
PALETTES = [[(0, 0, 0), (0, 0xaa, 0), (0xaa, 0, 0), (0xaa, 0x55, 0)],
            [(0, 0, 0), (0, 0xaa, 0xaa), (0xaa, 0, 0xaa), (0xaa, 0xaa, 0xaa)]]


def recolour(monitor, palette, in_path, out_path):
    """The picture as a monochrome monitor shows it: each colour of the
    palette becomes a level of the phosphor, evenly spaced, in the order of
    the colours' brightness."""
    width, height, data = read_ppm(in_path)
    colours = PALETTES[palette]
    brightness = [299 * c[0] + 587 * c[1] + 114 * c[2] for c in colours]
    levels = sorted(set(brightness))
    full = PHOSPHORS[monitor]
    steps = max(1, len(levels) - 1)
    table = {}
    for colour, seen in zip(colours, brightness):
        rank = levels.index(seen)
        table[bytes(colour)] = bytes((f * rank + steps // 2) // steps for f in full)
    with open(out_path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        f.write(b"".join(table[data[i:i + 3]] for i in range(0, len(data), 3)))
    return 0


def blocks(window_path, expected_path, x0, y0, sx, sy):
    """Checks whole-multiple scaling: each picture pixel is an SX by SY block
    of its own colour at X, Y in the window, no pixel blended, and all of the
    window outside the picture black."""
    ww, wh, window = read_ppm(window_path)
    expected = read_expected(expected_path)
    if x0 < 0 or y0 < 0 or x0 + SCREEN_W * sx > ww or y0 + SCREEN_H * sy > wh:
        print(f"the picture at {x0},{y0} does not fit the {ww}x{wh} window")
        return 1
    black_row = b"\0" * (ww * 3)
    left, right = b"\0" * (x0 * 3), b"\0" * ((ww - x0 - SCREEN_W * sx) * 3)
    wrong = 0
    for y in range(wh):
        py = (y - y0) // sy
        if y < y0 or py >= SCREEN_H:
            want = black_row
        else:
            source = expected[py * SCREEN_W * 3:(py + 1) * SCREEN_W * 3]
            want = left + b"".join(source[i:i + 3] * sx for i in range(0, len(source), 3)) + right
        got = window[y * ww * 3:(y + 1) * ww * 3]
        if got != want:
            if wrong < 5:
                x = next(i for i in range(0, len(got), 3) if got[i:i + 3] != want[i:i + 3]) // 3
                print(f"  window pixel {x},{y}: {tuple(got[x * 3:x * 3 + 3])}, "
                      f"expected {tuple(want[x * 3:x * 3 + 3])}")
            wrong += 1
    print(f"{wrong} window rows differ")
    return 0 if wrong == 0 else 1


def window(width, height):
    """Makes a plain X window of that size, grey, named "foreign", prints its
    id and keeps it until the process is ended (SIGTERM), which takes the
    window with it.  Nothing else draws into it."""
    x11, display = open_x11()
    x11.XCreateSimpleWindow.restype = ctypes.c_ulong
    x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    x11.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
    x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    grey = 0x808080
    win = x11.XCreateSimpleWindow(display, x11.XDefaultRootWindow(display), 0, 0, width, height,
                                  0, grey, grey)
    x11.XStoreName(display, win, b"foreign")
    x11.XMapWindow(display, win)
    x11.XSync(display, 0)
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM, signal.SIGINT})
    print(f"0x{win:x}", flush=True)
    signal.sigwait({signal.SIGTERM, signal.SIGINT})
    x11.XCloseDisplay(display)
    return 0


def letterbox(window_path):
    """Succeeds when the window shows a picture in the colour adapter's
    colours, two of them at least, centred at 4:3 with black all round it;
    prints what it found."""
    picture, bars, (ww, wh, ax, ay, aw, ah) = sample(window_path)
    allowed = {bytes(c) for palette in PALETTES for c in palette}
    found = {picture[i:i + 3] for i in range(0, len(picture), 3)}
    strange = found - allowed
    print(f"window {ww}x{wh}, picture {aw}x{ah}+{ax}+{ay}: {len(found)} colours, "
          f"{len(strange)} not the adapter's, {bars} bar samples not black")
    return 0 if not bars and not strange and len(found) >= 2 else 1


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


def grab(name, duration, prefix):
    """Waits for a mapped window of that name (or that id, 0x...) to appear
    and takes its picture as often as it can for SECONDS from then, as
    PREFIX-N.ppm: fast enough to see what a window shows in its first tenths
    of a second."""
    x11, display = open_x11()
    x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                               ctypes.POINTER(ctypes.c_uint)]
    x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
    x11.XFree.argtypes = [ctypes.c_void_p]

    class Attributes(ctypes.Structure):  # XWindowAttributes
        _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                    ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                    ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                    ("root", ctypes.c_ulong), ("class_", ctypes.c_int),
                    ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                    ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                    ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                    ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                    ("map_state", ctypes.c_int), ("pad", ctypes.c_long * 8)]

    is_viewable = 2
    # A window can go between two requests; its errors are no reason to stop.
    handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
    x11.XSetErrorHandler.argtypes = [ctypes.c_void_p]
    x11.XSetErrorHandler(handler)

    x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                         ctypes.POINTER(Attributes)]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    root = x11.XDefaultRootWindow(display)

    def mapped_named():
        parent, root_return = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        x11.XQueryTree(display, root, ctypes.byref(root_return), ctypes.byref(parent),
                       ctypes.byref(children), ctypes.byref(count))
        found = None
        for i in range(count.value):
            title = ctypes.c_char_p()
            if x11.XFetchName(display, children[i], ctypes.byref(title)) and title.value:
                attributes = Attributes()
                if title.value.decode() == name and \
                        x11.XGetWindowAttributes(display, children[i], ctypes.byref(attributes)) \
                        and attributes.map_state == is_viewable:
                    found = children[i]
                x11.XFree(title)
        if count.value:
            x11.XFree(children)
        return found

    end = time.time() + 20
    target = int(name, 16) if name.startswith("0x") else None
    while target is None and time.time() < end:
        target = mapped_named()
        if target is None:
            time.sleep(0.002)
    if target is None:
        raise SystemExit(f"no window named {name} appeared")
    end = time.time() + duration
    shots = 0
    all_planes, z_pixmap = 0xffffffff, 2
    while time.time() < end:
        attributes = Attributes()
        if not x11.XGetWindowAttributes(display, target, ctypes.byref(attributes)) or \
                attributes.map_state != is_viewable:
            break
        image = x11.XGetImage(display, target, 0, 0, attributes.width, attributes.height,
                              all_planes, z_pixmap)
        if not image:
            continue
        width, height = image.contents.width, image.contents.height
        if image.contents.bits_per_pixel != 32:
            raise SystemExit("the screen does not keep four bytes a pixel")
        # Blue, green, red and a spare byte, as a 24-bit screen keeps them.
        data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * height)
        x11.XFree(image.contents.data)
        x11.XFree(image)
        rgb = bytearray(width * height * 3)
        rgb[0::3] = data[2::4]
        rgb[1::3] = data[1::4]
        rgb[2::3] = data[0::4]
        shots += 1
        with open(f"{prefix}-{shots:03d}.ppm", "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (width, height))
            f.write(rgb)
        time.sleep(0.005)
    x11.XCloseDisplay(display)
    print(shots)
    return 0


def slowness(command):
    """How many times longer than its own processor time a processor-bound
    command takes on the wall clock now, at least 1: on an idle machine about
    1, with every processor shared by two busy processes about 2.  The
    command runs again and again for at least half a second, and the wall
    time and processor time of all its runs are summed."""
    wall = cpu = 0.0
    runs = 0
    while wall < 0.5 or runs < 3:
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        started = time.monotonic()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        wall += time.monotonic() - started
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu += (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        runs += 1
    print(f"{max(1.0, wall / max(cpu, 1e-3)):.2f}")
    return 0


def main(argv):
    if len(argv) == 3 and argv[0] == "compare":
        return compare(argv[1], argv[2])
    if len(argv) >= 7 and argv[0] == "match" and argv[1] == "--area":
        return match(argv[6], argv[7:], tuple(int(a) for a in argv[2:6]))
    if len(argv) >= 3 and argv[0] == "match":
        return match(argv[1], argv[2:])
    if len(argv) == 2 and argv[0] == "index":
        return index(argv[1])
    if len(argv) >= 3 and argv[0] == "lookup":
        return lookup(argv[1], argv[2:])
    if len(argv) == 2 and argv[0] == "colours":
        return colours(argv[1])
    if len(argv) >= 10 and argv[0] == "watch" and argv[1] == "--area":
        return watch(argv[6], float(argv[7]), argv[8], argv[9:], tuple(int(a) for a in argv[2:6]))
    if len(argv) >= 5 and argv[0] == "watch":
        return watch(argv[1], float(argv[2]), argv[3], argv[4:])
    if len(argv) == 3 and argv[0] == "seconds":
        return seconds(argv[1], argv[2])
    if len(argv) == 2 and argv[0] == "route":
        return route(argv[1])
    if len(argv) == 2 and argv[0] == "pen":
        return pen(argv[1])
    if len(argv) == 2 and argv[0] == "close":
        return close(int(argv[1], 0))
    if len(argv) == 3 and argv[0] == "tone":
        return tone(argv[1], int(argv[2]))
    if len(argv) == 3 and argv[0] == "presents":
        return presents(int(argv[1], 0), float(argv[2]))
    if len(argv) == 5 and argv[0] == "recolour":
        return recolour(argv[1], int(argv[2]), argv[3], argv[4])
    if len(argv) == 4 and argv[0] == "grab":
        return grab(argv[1], float(argv[2]), argv[3])
    if len(argv) == 2 and argv[0] == "letterbox":
        return letterbox(argv[1])
    if len(argv) == 3 and argv[0] == "window":
        return window(int(argv[1]), int(argv[2]))
    if len(argv) >= 2 and argv[0] == "slowness":
        return slowness(argv[1:])
    if len(argv) == 7 and argv[0] == "blocks":
        return blocks(argv[1], argv[2], *(int(a) for a in argv[3:7]))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
