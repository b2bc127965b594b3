#!/usr/bin/env python3
"""Checks the hicolor PNGs as a menu or a dock shows them: each as large as its folder says, with
transparent corners and background (no opaque square), and each of 128 pixels or more drawn for
its size, not blown up from a small picture: it has detail finer than 8 pixels, edges that begin
and end closer together than a 32-pixel picture's pixels would when scaled to 256.
Read back with a PNG reader of its own, not the tool that drew them. With --pictures, leaves
icon-SIZE.png in DIR for each SIZE: the icon as a light and a dark panel show it, side by side
(below 64 pixels also 4 times larger, pixel for pixel, to look at).

    icon_check.py [--pictures DIR SIZE,...] SIZExSIZE/apps/quorvane.png...
"""
import re
import struct
import sys
import zlib

CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}  # samples a pixel, by colour type (8 bits each)
SHARP = 96  # a step between neighbours, out of 255, that is an edge rather than a blur
FINEST = 8  # the pixels of a 32-pixel picture at 256
ENOUGH_FINE = 16  # places with fine detail that a drawing for the size shows


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def unfilter(raw, height, stride, step):
    rows, prior, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, row = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = row[i - step] if i >= step else 0
            up, corner = prior[i], prior[i - step] if i >= step else 0
            row[i] = (row[i] + (0, left, up, (left + up) // 2, paeth(left, up, corner))[kind]) & 0xFF
        rows.append(row)
        prior = row
    return rows


def rgba(path):
    """Width, height and rows of (r, g, b, a) of a non-interlaced 8-bit PNG."""
    data, chunks, at = open(path, "rb").read(), {}, 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks[kind] = chunks.get(kind, b"") + data[at + 8:at + 8 + length]
        at += 12 + length
    width, height, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    if depth != 8 or kind not in CHANNELS or interlace:
        sys.exit(f"{path}: colour type {kind} at {depth} bits is not one this check reads")
    step = CHANNELS[kind]
    rows = unfilter(zlib.decompress(chunks[b"IDAT"]), height, width * step, step)
    expand = {1: lambda p: (p[0], p[0], p[0], 255), 2: lambda p: (p[0], p[0], p[0], p[1]),
              3: lambda p: (*p, 255), 4: tuple}[step]
    if kind == 3:
        plte, alpha = chunks[b"PLTE"], chunks.get(b"tRNS", b"")
        colours = [(*plte[i:i + 3], alpha[i // 3] if i // 3 < len(alpha) else 255)
                   for i in range(0, len(plte), 3)]
        expand = lambda p: colours[p[0]]  # noqa: E731
    return width, height, [[expand(row[x * step:(x + 1) * step]) for x in range(width)] for row in rows]


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def write_rgb(path, rows):
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in rows)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                  + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def over(pixel, panel=(128, 128, 128)):
    """The colour a pixel shows over a panel (by default a mid-grey one)."""
    r, g, b, a = pixel
    return tuple((c * a + p * (255 - a)) // 255 for c, p in zip((r, g, b), panel))


def picture(path, pixels):
    """The icon on a light and a dark panel with a margin, each at 1:1 and, if small, 4 times."""
    size, rows = len(pixels), []
    scales = (1, 4) if size < 64 else (1,)
    width = sum(size * s + 16 for s in scales)
    for panel in ((240, 240, 240), (48, 48, 48)):
        block = [[panel] * width for _ in range(size * scales[-1] + 16)]
        left = 8
        for scale in scales:
            for y in range(size * scale):
                for x in range(size * scale):
                    block[8 + y][left + x] = over(pixels[y // scale][x // scale], panel)
            left += size * scale + 16
        rows += block
    write_rgb(path, rows)


def fine_places(lines):
    """How often two sharp edges along a line lie fewer than FINEST pixels apart."""
    count = 0
    for line in lines:
        shown = [over(p) for p in line]
        edges = [x for x in range(len(shown) - 1)
                 if max(abs(a - b) for a, b in zip(shown[x], shown[x + 1])) >= SHARP]
        count += sum(1 for a, b in zip(edges, edges[1:]) if 1 < b - a < FINEST)
    return count


def check(path):
    size = int(re.search(r"(\d+)x\1/apps/[^/]+$", path).group(1))
    width, height, pixels = rgba(path)
    if (width, height) != (size, size):
        return f"{width} x {height} in the folder for {size} x {size}"
    corners = [pixels[y][x][3] for y in (0, size - 1) for x in (0, size - 1)]
    if any(corners):
        return f"its corners are not transparent (alpha {corners})"
    clear = sum(1 for row in pixels for p in row if p[3] == 0)
    if clear < size * size // 10:
        return f"only {clear} of its {size * size} pixels are transparent"
    if size >= 128:
        fine = fine_places(pixels) + fine_places(list(zip(*pixels)))
        if fine < ENOUGH_FINE:
            return f"it has detail finer than {FINEST} pixels in only {fine} places: blown up?"
    return None


def main():
    paths, pictures, sizes = sys.argv[1:], None, []
    if paths[:1] == ["--pictures"] and len(paths) > 2:
        pictures, sizes, paths = paths[1], [int(s) for s in paths[2].split(",")], paths[3:]
    faults = [f"{path}: {fault}" for path in paths if (fault := check(path))]
    if faults or not paths:
        sys.exit("\n".join(faults) or __doc__)
    for path in paths:
        size = int(re.search(r"(\d+)x\1/apps/[^/]+$", path).group(1))
        if size in sizes:
            picture(f"{pictures}/icon-{size}.png", rgba(path)[2])
    print(f"{len(paths)} icons are transparent around the drawing and drawn for their size")


if __name__ == "__main__":
    main()
