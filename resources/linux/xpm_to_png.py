#!/usr/bin/env python3
"""Turns the program icon's XPM into square PNGs for the freedesktop hicolor theme, scaled by
nearest neighbour so the pixels stay sharp.

    xpm_to_png.py qvn_icon.xpm OUT_DIR SIZE...    writes OUT_DIR/SIZExSIZE/apps/quorvane.png
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "windows"))
from xpm_to_ico import read_xpm  # noqa: E402  the one XPM reader, shared with the .ico


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png(width, height, palette, pixels, size):
    """An 8-bit palette PNG of size x size; every pixel opaque, as in the XPM."""
    rows = bytearray()
    for y in range(size):
        source = pixels[y * height // size]
        rows.append(0)  # filter: none
        rows.extend(source[x * width // size] for x in range(size))
    colours = b"".join(struct.pack(">I", c)[1:] for c in palette)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 3, 0, 0, 0))
            + chunk(b"PLTE", colours)
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
            + chunk(b"IEND", b""))


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    source, out_dir, sizes = sys.argv[1], sys.argv[2], [int(s) for s in sys.argv[3:]]
    image = read_xpm(source)
    for size in sizes:
        folder = os.path.join(out_dir, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "quorvane.png"), "wb") as out:
            out.write(png(*image, size))


if __name__ == "__main__":
    main()
