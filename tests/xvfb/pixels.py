#!/usr/bin/env python3
"""Reads the screenshots xwin.py writes (every row unfiltered), in screen coordinates:
  pixels.py count FILE KIND X0 Y0 X1 Y1   how many pixels of the rectangle are of KIND
  pixels.py differ FILE1 FILE2 X0 Y0 X1 Y1   how many pixels of the rectangle differ
  pixels.py hash FILE X0 Y0 X1 Y1   the rectangle's pixels as one hash, to tell a look again
KIND: "highlight" (the selection and focus colour of the toolkit's style), "white" (a text field),
"note" (the pale yellow of a refusal note).
"""
import hashlib
import struct
import sys
import zlib


def read(path):
    data = open(path, "rb").read()
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        n, tag = struct.unpack(">I4s", data[pos:pos + 8])
        if tag == b"IHDR":
            width = struct.unpack(">I", data[pos + 8:pos + 12])[0]
        elif tag == b"IDAT":
            idat += data[pos + 8:pos + 8 + n]
        pos += 12 + n
    return width, zlib.decompress(idat)


def rows(path, x0, y0, x1, y1):
    width, raw = read(path)
    stride = 3 * width + 1
    for y in range(y0, y1):
        row = raw[y * stride + 1:(y + 1) * stride]
        yield [tuple(row[3 * x:3 * x + 3]) for x in range(x0, x1)]


def highlight(rgb):
    r, g, b = rgb
    return r < 110 and 100 < g < 180 and b > 160


def white(rgb):
    return rgb == (255, 255, 255)


def note(rgb):
    r, g, b = rgb
    return r > 240 and g > 240 and b < 235


KINDS = {"highlight": highlight, "white": white, "note": note}


if __name__ == "__main__":
    if len(sys.argv) == 8 and sys.argv[1] == "count" and sys.argv[3] in KINDS:
        box, kind = list(map(int, sys.argv[4:8])), KINDS[sys.argv[3]]
        print(sum(kind(p) for row in rows(sys.argv[2], *box) for p in row))
    elif len(sys.argv) == 8 and sys.argv[1] == "differ":
        box = list(map(int, sys.argv[4:8]))
        a = [p for row in rows(sys.argv[2], *box) for p in row]
        b = [p for row in rows(sys.argv[3], *box) for p in row]
        print(sum(p != q for p, q in zip(a, b)))
    elif len(sys.argv) == 7 and sys.argv[1] == "hash":
        h = hashlib.sha1()
        for row in rows(sys.argv[2], *map(int, sys.argv[3:7])):
            h.update(bytes(v for p in row for v in p))
        print(h.hexdigest())
    else:
        sys.exit(__doc__)
