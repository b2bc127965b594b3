#!/usr/bin/env python3
"""Turns the program icon's XPM (32 x 32, 16 colours) into a Windows .ico of one 4-bit image.

    xpm_to_ico.py qvn_icon.xpm qvn.ico
"""
import re
import struct
import sys


def read_xpm(path):
    strings = re.findall(r'"([^"]*)"', open(path, encoding="ascii").read())
    width, height, colours, per_pixel = (int(v) for v in strings[0].split()[:4])
    if per_pixel != 1 or colours > 16:
        sys.exit("the icon must use one character a pixel and at most 16 colours")
    palette, keys = [], {}
    for line in strings[1:1 + colours]:
        key, _, value = line[0], line[1:].split()[0], line[1:].split()[1]
        keys[key] = len(palette)
        palette.append(int(value.lstrip("#"), 16))
    rows = strings[1 + colours:1 + colours + height]
    return width, height, palette, [[keys[c] for c in row] for row in rows]


def ico(width, height, palette, pixels):
    palette = palette + [0] * (16 - len(palette))
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    colours = b"".join(struct.pack("<BBBB", c & 0xFF, (c >> 8) & 0xFF, c >> 16, 0) for c in palette)
    xor = bytearray()
    for row in reversed(pixels):  # bottom-up
        for x in range(0, width, 2):
            xor.append(row[x] << 4 | row[x + 1])
    mask = bytes(((width + 31) // 32) * 4 * height)  # every pixel opaque
    image = header + colours + bytes(xor) + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width, height, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    source, target = sys.argv[1:3]
    with open(target, "wb") as out:
        out.write(ico(*read_xpm(source)))


if __name__ == "__main__":
    main()
