#!/usr/bin/env python3
"""progress_painted.py SHOT.png: whether a picture of the progress window's client area shows it
painted: grey everywhere but in its two label boxes, each of which holds text.

The boxes are those of the window definition (x, y, width, height in client pixels)."""
import struct
import sys
import zlib

GREY = (192, 192, 192)
LABELS = [(24, 24, 64, 16), (24, 48, 112, 16)]  # TEXT4 "処理中...", TEXT5 "しばらくお待ち下さい"


def read_png(path):
    """The pixels of an 8-bit RGB or RGBA PNG as rows of (r, g, b)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError("not 8-bit RGB")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[x] = (line[x] + pred) & 0xFF
        rows.append([tuple(line[i:i + 3]) for i in range(0, stride, channels)])
        previous = line
    return rows


def in_label(x, y):
    return any(lx <= x < lx + w and ly <= y < ly + h for lx, ly, w, h in LABELS)


def main():
    rows = read_png(sys.argv[1])
    stray = [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row)
             if p != GREY and not in_label(x, y)]
    if stray:
        print(f"not grey outside the labels at {len(stray)} pixels, first {stray[0]}")
        return 1
    for lx, ly, w, h in LABELS:
        ink = sum(1 for y in range(ly, ly + h) for x in range(lx, lx + w) if rows[y][x] != GREY)
        if ink < 20:
            print(f"no text in the label at {lx},{ly}")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
