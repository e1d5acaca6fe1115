#!/usr/bin/env python3
"""Draws the program's two 32 x 32 icons in the 16 standard VGA colours and
writes them as XPM (compiled into the program) and PNG (installed for the
desktop entry).

    python3 src/ui/qt/icons/make_icons.py      # from the project root
"""
import math
import os
import struct
import zlib

SIZE = 32
PALETTE = {
    "k": (0x00, 0x00, 0x00), "m": (0x80, 0x00, 0x00), "g": (0x00, 0x80, 0x00), "o": (0x80, 0x80, 0x00),
    "n": (0x00, 0x00, 0x80), "p": (0x80, 0x00, 0x80), "t": (0x00, 0x80, 0x80), "s": (0xC0, 0xC0, 0xC0),
    "d": (0x80, 0x80, 0x80), "r": (0xFF, 0x00, 0x00), "l": (0x00, 0xFF, 0x00), "y": (0xFF, 0xFF, 0x00),
    "b": (0x00, 0x00, 0xFF), "f": (0xFF, 0x00, 0xFF), "a": (0x00, 0xFF, 0xFF), "w": (0xFF, 0xFF, 0xFF),
}
CLEAR = " "


def blank():
    return [[CLEAR] * SIZE for _ in range(SIZE)]


def paint(img, colour, inside):
    """Sets every pixel whose centre satisfies inside(x, y)."""
    for j in range(SIZE):
        for i in range(SIZE):
            if inside(i + 0.5, j + 0.5):
                img[j][i] = colour


def ring(cx, cy, radius, half_width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - radius) <= half_width


def disc(cx, cy, radius):
    return lambda x, y: math.hypot(x - cx, y - cy) <= radius


def segment(x0, y0, x1, y1, half_width):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= half_width
    return inside


def triangle(a, b, c):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])

    def inside(x, y):
        p = (x, y)
        s1, s2, s3 = side(p, a, b), side(p, b, c), side(p, c, a)
        neg = s1 < 0 or s2 < 0 or s3 < 0
        pos = s1 > 0 or s2 > 0 or s3 > 0
        return not (neg and pos)
    return inside


def both(f, g):
    return lambda x, y: f(x, y) and g(x, y)


def application_icon():
    """A net with the fault's trace as a black arc, the slip line as a red disc
    with a red arrow down to the left, and the auxiliary plane as a blue arc."""
    img = blank()
    net = disc(16, 16, 15)
    paint(img, "w", net)
    paint(img, "d", ring(16, 16, 14.6, 0.7))
    paint(img, "k", both(ring(27, 16, 19, 1.0), disc(16, 16, 14.2)))
    paint(img, "b", both(ring(5, 16, 19, 1.0), disc(16, 16, 14.2)))
    paint(img, "r", segment(19.0, 12.0, 12.0, 20.0, 1.0))
    paint(img, "r", triangle((7.0, 25.0), (9.0, 16.5), (15.5, 22.5)))
    paint(img, "r", disc(19.5, 11.5, 3.4))
    return img


def window_icon():
    """A small table: heading row and column in grey, grid lines in black."""
    img = blank()
    left, top, right, bottom = 3, 5, 29, 27
    paint(img, "w", lambda x, y: left <= x < right and top <= y < bottom)
    paint(img, "s", lambda x, y: left <= x < right and top <= y < top + 6)
    paint(img, "s", lambda x, y: left <= x < left + 7 and top <= y < bottom)
    for gx in (left, left + 7, left + 14, left + 21, right):
        paint(img, "k", lambda x, y, gx=gx: gx <= x < gx + 1 and top <= y < bottom + 1)
    for gy in (top, top + 6, top + 11, top + 16, top + 21, bottom):
        paint(img, "k", lambda x, y, gy=gy: gy <= y < gy + 1 and left <= x < right + 1)
    # A slip arrow in the data cells.
    paint(img, "r", segment(27.0, 14.0, 15.0, 24.0, 0.8))
    paint(img, "r", triangle((12.5, 26.0), (14.0, 19.5), (19.0, 24.5)))
    return img


def write_xpm(img, name, path):
    used = sorted({c for row in img for c in row})
    lines = ['/* XPM */', '/* Made by make_icons.py. */', 'static const char* const %s[] = {' % name,
             '"%d %d %d 1",' % (SIZE, SIZE, len(used))]
    for c in used:
        value = "None" if c == CLEAR else "#%02X%02X%02X" % PALETTE[c]
        lines.append('"%s c %s",' % (c, value))
    for j, row in enumerate(img):
        lines.append('"%s"%s' % ("".join(row), "," if j + 1 < SIZE else ""))
    lines.append("};")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def write_png(img, path):
    raw = b""
    for row in img:
        raw += b"\x00"
        for c in row:
            raw += bytes((0, 0, 0, 0)) if c == CLEAR else bytes(PALETTE[c] + (255,))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.normpath(os.path.join(here, "..", "..", "..", ".."))
    app, win = application_icon(), window_icon()
    write_xpm(app, "application_icon_xpm", os.path.join(here, "application_icon.xpm"))
    write_xpm(win, "window_icon_xpm", os.path.join(here, "window_icon.xpm"))
    write_png(app, os.path.join(root, "src", "programs", "desktop", "pelvaro.png"))


if __name__ == "__main__":
    main()
