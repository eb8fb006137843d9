#!/usr/bin/env python3
"""Draws the setup program's icon (a box with a downward arrow) as a 16x16 and 32x32 .ico."""
import struct
import sys


def pixel(size, x, y):
    """Colour (B, G, R, A) of one pixel of the icon at `size`."""
    s = size / 32.0
    u, v = x / s, y / s  # coordinates on the 32x32 design grid
    # Arrow: shaft and head, above the box.
    if 13 <= u < 19 and 2 <= v < 12:
        return (40, 110, 230, 255)
    if 6 <= v < 16 and abs(u - 16) < (16 - v) + 1 and v >= 10:
        return (40, 110, 230, 255)
    # Box: lid band and body with a darker outline.
    if 4 <= u < 28 and 14 <= v < 30:
        edge = u < 5 or u >= 27 or v < 15 or v >= 29
        if edge:
            return (20, 70, 120, 255)
        if v < 18:
            return (60, 150, 220, 255)
        return (70, 180, 245, 255)
    return (0, 0, 0, 0)


def image(size):
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up
        rows.append(b"".join(struct.pack("4B", *pixel(size, x, y)) for x in range(size)))
    xor = b"".join(rows)
    mask_row = ((size + 31) // 32) * 4
    and_mask = bytes(mask_row * size)  # alpha decides; the mask stays clear
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    return header + xor + and_mask


def main(path):
    sizes = [16, 32]
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1])
