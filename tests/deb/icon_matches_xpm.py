#!/usr/bin/env python3
"""Checks that each hicolor PNG is as large as its folder says and that every pixel has the colour
of the XPM pixel it is scaled from (nearest neighbour), read back without the build's own reader.

    icon_matches_xpm.py qvn_icon.xpm SIZExSIZE/apps/quorvane.png...
"""
import re
import struct
import sys
import zlib


def xpm_colours(path):
    strings = re.findall(r'"([^"]*)"', open(path, encoding="ascii").read())
    width, height, count = (int(v) for v in strings[0].split()[:3])
    palette = {line[0]: int(line[1:].split()[1].lstrip("#"), 16) for line in strings[1:1 + count]}
    return width, height, [[palette[c] for c in row] for row in strings[1 + count:1 + count + height]]


def png_colours(path):
    """RGB of every pixel of an 8-bit palette PNG without filters, as the build writes it."""
    data, chunks, at = open(path, "rb").read(), {}, 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks[kind] = chunks.get(kind, b"") + data[at + 8:at + 8 + length]
        at += 12 + length
    width, height, depth, kind = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    if (depth, kind) != (8, 3):
        sys.exit(f"{path}: not an 8-bit palette image")
    plte = chunks[b"PLTE"]
    palette = [int.from_bytes(plte[i:i + 3], "big") for i in range(0, len(plte), 3)]
    raw = zlib.decompress(chunks[b"IDAT"])
    stride = width + 1
    if any(raw[y * stride] != 0 for y in range(height)):
        sys.exit(f"{path}: a row carries a filter")
    return width, height, [[palette[i] for i in raw[y * stride + 1:(y + 1) * stride]] for y in range(height)]


def main():
    width, height, xpm = xpm_colours(sys.argv[1])
    for path in sys.argv[2:]:
        size = int(re.search(r"(\d+)x\1/apps/[^/]+$", path).group(1))
        png_width, png_height, png = png_colours(path)
        if (png_width, png_height) != (size, size):
            sys.exit(f"{path}: {png_width} x {png_height} in the folder for {size} x {size}")
        for y in range(size):
            for x in range(size):
                if png[y][x] != xpm[y * height // size][x * width // size]:
                    sys.exit(f"{path}: pixel {x},{y} is #{png[y][x]:06X}")
    print(f"{len(sys.argv) - 2} icons show the XPM's pixels")


if __name__ == "__main__":
    main()
